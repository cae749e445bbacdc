#!/usr/bin/env bash
# kypsnow-card as a person uses it: new writes our card, which builds into
# the bytes of kypsnow.dat; every refusal has its message and exit code, and
# an output appears only when every output of the run is whole.
#
# usage: card_cli_test.sh path/to/kypsnow-card path/to/kypsnow.dat [DATA-FROM-PROGRAMS]
#   DATA-FROM-PROGRAMS: where the installed programs keep kypsnow.dat, from
#   their folder (../share/kypsnow): the installed card tool is tried there
#        card_cli_test.sh --play path/to/kypsnow-card path/to/kypsnow-record
#   --play: a card with two lines changed shows them when played
set -euo pipefail
play=0
if [[ ${1:-} == --play ]]; then
  play=1
  shift
fi
card=$(realpath -es -- "$1")
second=$(realpath -es -- "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect CODE TEXT COMMAND...: the exit code, and TEXT in what it said on stderr.
expect() {
  local code=$1 text=$2
  shift 2
  local rc=0
  "$@" >out.txt 2>err.txt || rc=$?
  [ "$rc" = "$code" ] || fail "$*: exit code $rc, not $code: $(cat err.txt)"
  grep -qF -- "$text" err.txt || fail "$*: stderr lacks '$text': $(cat err.txt)"
}

"$card" new ours >/dev/null || fail "new"

if ((play)); then
  record=$second
  cp -r ours changed
  sed -i 's/^HELLO, DEAR VIEWER!$/HI THERE, GRANDMA!/; s/^POUR SOME COCOA\.$/POUR SOME TEA./' changed/lines.txt
  "$card" build ours -o ours.dat >/dev/null
  "$card" build changed -o changed.dat >/dev/null
  # Line 1 shows fully at retrace 130 (the questions answered at once).
  last_screen() { tail -c 64784 "$1" | head -c 64016 | tail -c 64000; }
  "$record" --data ours.dat --keys "y 7 2 y" --frames 130 --dump ours.dump >/dev/null
  "$record" --data changed.dat --keys "y 7 2 y" --frames 130 --dump changed.dump >/dev/null
  last_screen ours.dump >ours.screen
  last_screen changed.dump >changed.screen
  ! cmp -s ours.screen changed.screen || fail "the changed line does not show at retrace 130"
  # Above the text area (row 180) the two screens are the same.
  cmp -s -n 57600 ours.screen changed.screen || fail "the card changed the screen above the text lines"
  echo "card_cli --play: passed"
  exit 0
fi

data_file=$second

# Our card, unchanged, gives kypsnow.dat byte for byte.
[ -f ours/card.txt ] && [ -f ours/lines.txt ] && [ -f ours/picture.png ] && [ -f ours/tune.mod ] ||
  fail "new did not write the four files"
[ -z "$(find . -maxdepth 1 -name '.ours*')" ] || fail "new left its hidden folder behind"
"$card" build ours -o ours.kypsnow -o logo.obj >/dev/null || fail "build of our card"
cmp -s ours.kypsnow "$data_file" || fail "our card's data file differs from kypsnow.dat"
head -1 logo.obj | grep -qx "# kypsnow logo: 60 vertices, 58 faces" || fail "the logo model: $(head -1 logo.obj)"
[ "$(od -An -tx1 -N8 ours/picture.png | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "picture.png is not a PNG"
[ "$(head -c 1084 ours/tune.mod | tail -c 4)" = "M.K." ] || fail "tune.mod is not an M.K. module"

# Without the sources, the demo's own card is taken from a data file: the
# one named with --data, or the installed one, found from the program as
# kypsnow finds it. Either gives the same folder and the same bytes.
"$card" new from-data --data "$data_file" >/dev/null || fail "new --data"
"$card" build from-data --data "$data_file" -o from-data.kypsnow >/dev/null || fail "build --data"
cmp -s from-data.kypsnow "$data_file" || fail "a card built on the data file differs from kypsnow.dat"
for name in card.txt lines.txt picture.png tune.mod; do
  cmp -s "ours/$name" "from-data/$name" || fail "new --data wrote another $name than new from the sources"
done
if [ -n "${3:-}" ]; then
  mkdir -p installed/bin
  cp "$card" installed/bin/kypsnow-card
  shelf=installed/bin/$3
  mkdir -p "$shelf"
  cp "$data_file" "$shelf/kypsnow.dat"
  # A data file that is no demo's own beside the tool must be refused, so
  # that the tool is seen to take the installed one.
  head -c 1000 "$data_file" >"$shelf/kypsnow.dat"
  expect 1 "kypsnow.dat is 1,000 bytes, so it is not the demo's own data file" installed/bin/kypsnow-card new cut-short
  [ ! -e cut-short ] || fail "new wrote a folder though the data file was cut short"
  cp "$data_file" "$shelf/kypsnow.dat"
  installed/bin/kypsnow-card new from-installed >/dev/null || fail "new by the installed tool"
  installed/bin/kypsnow-card build from-installed -o from-installed.dat >/dev/null ||
    fail "build by the installed tool"
  cmp -s from-installed.dat "$data_file" || fail "the installed tool's card differs from kypsnow.dat"
fi
# A card's own data file is no base for another card.
expect 1 "--sources nowhere: no such folder" "$card" new other --sources nowhere
expect 2 "give one of them" "$card" new other --sources . --data "$data_file"

# new refuses a folder that is there with something in it, and a file; an
# empty folder it fills.
expect 1 "is there already and is not an empty folder" "$card" new ours
touch a-file
expect 1 "is there already" "$card" new a-file
mkdir empty
"$card" new empty >/dev/null || fail "new into an empty folder"
[ -f empty/card.txt ] || fail "new did not fill the empty folder"

# The command line.
expect 2 "say what to do" "$card"
expect 2 "unknown command 'make'" "$card" make ours
expect 2 "build needs at least one -o FILE" "$card" build ours
expect 2 "new needs the card's folder" "$card" new
expect 2 "unexpected operand 'more'" "$card" build ours more -o x.dat
expect 2 "the ending tells what to make" "$card" build ours -o card.txt
expect 2 "-o goes with build" "$card" new other -o x.dat
expect 2 "--frobnicate" "$card" --frobnicate

# The card cannot be built: exit 1, and no output is written, an older one
# stays as it was.
echo old >kept.dat
expect 1 "no such folder; a card is a folder: start one with kypsnow-card new nowhere" \
  "$card" build nowhere -o kept.dat
mkdir half
cp ours/card.txt half/
expect 1 "half/lines.txt: not found" "$card" build half -o kept.dat
cp -r ours bad
sed -i 's/^letters = KYP$/leters = KYP/' bad/card.txt
line=$(grep -n '^leters' bad/card.txt | cut -d: -f1)
expect 1 "bad/card.txt:$line:1: unknown key 'leters'; did you mean 'letters'?" "$card" build bad -o kept.dat
cp -r ours nopicture
rm nopicture/picture.png
expect 1 "the picture 'picture.png' is not a file in nopicture" "$card" build nopicture -o kept.dat
cp -r ours longline
sed -i 's/^LET IT SNOW!$/A LINE FAR TOO LONG TO BE SHOWN/' longline/lines.txt
expect 1 "longline/lines.txt:" "$card" build longline -o kept.dat
[ "$(cat kept.dat)" = old ] || fail "a failed build touched an older output"

# One output that cannot be made: none of them is written.
echo "<html>no page</html>" >not-a-page.html
expect 1 "not a one-file kypsnow page" "$card" build ours -o first.dat -o card.html --page not-a-page.html
[ ! -e first.dat ] && [ ! -e card.html ] || fail "an output was written though another failed"
expect 1 "missing.html" "$card" build ours -o first.dat -o card.html --page missing.html
[ ! -e first.dat ] || fail "an output was written though the page is missing"

# The page: the card's data file inline, and its title.
cat >page.html <<'PAGE'
<title>kypsnow</title>
<script>window.kypsnowEmbedded = { wasm: "AAAA", data: null };</script>
PAGE
expect 2 "the page given with --page" "$card" build ours -o page.html --page page.html
cp -r ours titled
echo "title = For Zoe & Bob" >>titled/card.txt
"$card" build titled -o titled.kypsnow -o titled.html --page page.html >/dev/null || fail "build of the page"
grep -qF "<title>For Zoe &amp; Bob</title>" titled.html || fail "the page's title: $(head -1 titled.html)"
sed -n 's/.*data: "\([^"]*\)".*/\1/p' titled.html | base64 -d | gzip -dc >inline.dat
cmp -s inline.dat titled.kypsnow || fail "the page's data file is not the card's"

# A card's own data file is no base for another card.
cp -r ours zoe
sed -i 's/^letters = KYP$/letters = ZOE/' zoe/card.txt
"$card" build zoe -o zoe.kypsnow >/dev/null || fail "build of a card with other letters"
expect 1 "zoe.kypsnow is someone's card, not the demo's own data file" "$card" new other --data zoe.kypsnow
[ ! -e other ] || fail "new wrote a folder on a card's data file"

echo "card_cli: passed"
