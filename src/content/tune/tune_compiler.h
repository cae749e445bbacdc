#pragma once

#include <string_view>

#include "tune/module.h"

namespace content::tune {

// Turns the tune's source text into a module, synthesising its samples.
// Throws BuildError naming `source_name` and the line of a mistake.
//
// The source is made of lines; a word that begins with "#" starts a comment.
//   title TEXT
//   sample NUMBER NAME RECIPE volume V        (V 0-64; RECIPE as in synthesize)
//   part NAME [speed S] [bar ROWS]            (S: the set-speed value; ROWS
//     CHANNEL [INSTRUMENT]: TOKENS...          per bar, 16 unless given)
//     CHANNEL TOKENS...                        (more of the channel's tokens)
//   end
//   song PART PART...                         (each line a section of the song)
// A part is one pattern of up to 64 rows; a shorter one ends with a pattern
// break. The tokens of a channel, one after another:
//   e5/4    the pitch E5 (c4 is middle C; f#4, bb3) for 4 rows
//   kick/2  a drum: the sample named kick at its own note, for 2 rows
//   -/4     silence for 4 rows (the sound is cut at once)
//   ~/4     4 rows in which the sound goes on
//   e5/4!40 a note at volume 40 instead of its sample's volume
//   ~/4!20  the sound goes on at volume 20 (for fading it out)
//   @glock  the channel's instrument from here on
//   |       a bar line: the rows since the last one must make a whole bar
//   ( ... )*3  the tokens in brackets, three times
// Once the whole source is read, each pitched sample is made for the notes
// it plays: the length of its cycle, and each note's period, are those that
// bring every note closest to its A440 pitch as the demo's player plays it
// at 10,000 samples a second. A part without a speed keeps the one before
// it in the source. Held notes of an instrument that fades (recipe_named)
// get a volume effect in each row whose volume changes, where the cell has
// no effect of its own. For trackers only, which the demo's player ignores:
// a part's speed comes with a tempo that gives a tracker's rows the demo's
// length, and each sample a finetune that brings a tracker to its pitch.
Module compile_tune(std::string_view text, std::string_view source_name);

}  // namespace content::tune
