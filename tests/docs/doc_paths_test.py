#!/usr/bin/env python3
"""Every repository path that the docs name exists.

Reads README.md, docs/**/*.md and packaging/**/*.md and finds the paths they
name: words in `backticks`, targets of [links](...), and words anywhere that
begin with a top-level folder of the repository (src/, tests/, tools/, ...).
A word counts as a path when its first folder is a top-level folder, a layer
of src/ (demo/sb/x.cpp is src/demo/sb/x.cpp) or a folder inside a layer
(capture/x.h is src/hosts/capture/x.h, as the includes write it), or when it
is a source file's name (x.cpp, with or without folders), which must then
exist somewhere in the tree. Links are resolved from the doc's own folder.
Build trees (build/, build-*/) and absolute or parent-relative names are not
the repository's and are not checked. A `*` matches as a glob; a trailing
`/...` stands for the folder.

The code's pointers to the docs (docs/NAME.md in a comment of src/, tests/,
tools/, ...) are checked too.

Fails (exit 1) naming each missing path with its file and line.

    tests/docs/doc_paths_test.py [REPOSITORY_ROOT]   (default: two folders up)
"""
import os
import pathlib
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".py", ".sh", ".js", ".css", ".cmake", ".asm", ".in", ".supp")
SKIPPED_FOLDERS = {".git"}
BACKTICKS = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\]\(([^)\s]+)\)")
# A word that begins with a top-level folder; the folders are filled in per repository.
PROSE_PATH = r"(?<![\w./\-])((?:{roots})/[\w.*/\-]*)(?![<\w.*/\-])"
TRIM = "\"'()[]{},;:!?<>"
# Named in the docs but made only when needed: the fuzzers' kept inputs
# (made with the first one) and the page's program (made by Emscripten).
MADE_WHEN_NEEDED = {"tests/fuzz/found", "kypsnow.js"}


class Tree:
    """The repository's folders and file names, for resolving what the docs write."""

    def __init__(self, root):
        self.root = root
        self.top = {p.name for p in root.iterdir()
                    if p.is_dir() and p.name not in SKIPPED_FOLDERS and not is_build_tree(p.name)}
        src = root / "src"
        self.layers = {p.name for p in src.iterdir() if p.is_dir()} if src.is_dir() else set()
        self.layer_folders = {f.name for layer in self.layers for f in (src / layer).iterdir() if f.is_dir()}
        self.names = set()
        for folder, subfolders, files in os.walk(root):
            if pathlib.Path(folder) == root:
                subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS and not is_build_tree(d)]
            self.names.update(files)
        self.prose = re.compile(PROSE_PATH.format(roots="|".join(sorted(map(re.escape, self.top)))))

    def candidates(self, word):
        """Where `word` may lie, or None when it is no repository path."""
        first = word.split("/")[0]
        places = []
        if first in self.top:
            places.append(self.root / word)
        if first in self.layers:
            places.append(self.root / "src" / word)
        if first in self.layer_folders:
            places.extend(layer / word for layer in (self.root / "src").iterdir() if layer.is_dir())
        return places

    def exists(self, word):
        """True or False for a repository path; None when `word` is not one."""
        word = word.removesuffix("/...").removesuffix("...").rstrip("/")
        if word in MADE_WHEN_NEEDED:
            return None
        places = self.candidates(word)
        if places:
            return any(matches(place) for place in places)
        if word.endswith(SOURCE_SUFFIXES):
            return pathlib.PurePosixPath(word).name in self.names
        return None


def is_build_tree(name):
    return name == "build" or name.startswith("build-")


def matches(place):
    if "*" in place.name or any("*" in part for part in place.parts):
        anchor = pathlib.Path(place.anchor)
        return any(anchor.glob(str(place.relative_to(anchor))))
    return place.exists()


def words_of(span):
    """The words of a backtick span that may be paths."""
    for raw in span.split():
        word = re.sub(r"(\.\w+):\d+$", r"\1", raw.strip(TRIM)).rstrip(".")  # file.py:12 is file.py
        if "=" in word:  # --option=value, NAME=value
            word = word.split("=", 1)[1]
        placeholder = "<" in word or "@" in word  # src/programs/<program>, KEY@N
        if not word or placeholder or word.startswith(("/", "..", "~", "$", "-")) or "://" in word:
            continue
        if is_build_tree(word.split("/")[0]):
            continue
        yield word


def named_paths(text, tree):
    """(line number, word, kind) of every path-like word in a Markdown text."""
    in_fence = False
    for number, line in enumerate(text.splitlines(), start=1):
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
            continue
        found = []
        if not in_fence:
            for span in BACKTICKS.findall(line):
                found.extend((word, "word") for word in words_of(span))
            found.extend((target, "link") for target in LINK.findall(line))
        found.extend((word.rstrip("."), "word") for word in tree.prose.findall(line))
        seen = set()
        for word, kind in found:
            if (word, kind) not in seen:
                seen.add((word, kind))
                yield number, word, kind


def heading_anchor(heading):
    """The anchor GitHub gives a Markdown heading."""
    text = heading.strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors_of(path):
    text = path.read_text(encoding="utf-8")
    return {heading_anchor(m) for m in re.findall(r"^#+\s+(.*)$", text, re.M)}


def link_exists(doc, target):
    """True or False for a relative link (its file, and its heading when it
    names one in a Markdown file); None for one outside the repository."""
    if re.match(r"^[a-z]+:", target):
        return None
    path, _, anchor = target.partition("#")
    place = doc.parent / path if path else doc
    if not place.exists():
        return False
    if anchor and place.suffix == ".md":
        return anchor in anchors_of(place)
    return True


def docs_of(root):
    docs = [root / "README.md"] if (root / "README.md").exists() else []
    for folder in ("docs", "packaging"):
        docs.extend(sorted((root / folder).rglob("*.md")))
    return docs


def code_pointers(root):
    """(file, line number, doc) of every docs/*.md that the code's comments point to."""
    pointer = re.compile(r"\bdocs/[\w./\-]*\w\.md\b")
    for folder in ("src", "tests", "tools", "bench", "cmake", "web", "packaging"):
        for path in sorted((root / folder).rglob("*")):
            if not path.is_file() or (root / "tests" / "docs") in path.parents:
                continue
            try:
                text = path.read_text(encoding="utf-8")
            except (UnicodeDecodeError, OSError):
                continue
            for number, line in enumerate(text.splitlines(), start=1):
                for doc in pointer.findall(line):
                    yield path.relative_to(root), number, doc


def problems_in(root):
    tree = Tree(root)
    problems = []
    for doc in docs_of(root):
        name = doc.relative_to(root)
        for number, word, kind in named_paths(doc.read_text(encoding="utf-8"), tree):
            found = link_exists(doc, word) if kind == "link" else tree.exists(word)
            problem = f"{name}:{number}: {word} does not exist"
            if found is False and problem not in problems:
                problems.append(problem)
    for name, number, doc in code_pointers(root):
        if not (root / doc).exists():
            problems.append(f"{name}:{number}: {doc} does not exist")
    return problems


def self_check():
    """The path finder on a small tree of its own: which words it checks, and how they resolve."""
    import tempfile

    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        for file in ("src/demo/sb/dsp.cpp", "src/hosts/capture/png.h", "tests/golden/golden.sh", "web/page.js",
                     "docs/guide.md"):
            (root / file).parent.mkdir(parents=True, exist_ok=True)
            (root / file).write_text("# A guide\n\n## What's new, in 2 parts\n")
        tree = Tree(root)
        cases = [
            # (a line of a doc, the words found, whether each exists)
            ("see `src/demo/sb/dsp.cpp`.", [("src/demo/sb/dsp.cpp", True)]),
            ("`demo/sb/dsp.cpp` and `demo/sb/gone.cpp`", [("demo/sb/dsp.cpp", True), ("demo/sb/gone.cpp", False)]),
            ("the include `capture/png.h`", [("capture/png.h", True)]),
            ("`tests/golden/golden.sh --update build/kypsnow-record`", [("tests/golden/golden.sh", True)]),
            ("`dsp.cpp`, `lost.cpp`", [("dsp.cpp", True), ("lost.cpp", False)]),
            ("in prose tools/missing.py, then", []),  # no tools/ in this tree
            ("in prose web/page.js and web/gone.js.", [("web/page.js", True), ("web/gone.js", False)]),
            ("`src/*/sb/dsp.cpp` and `src/demo/...`", [("src/*/sb/dsp.cpp", True), ("src/demo/", True)]),
            ("`(Y/N)`, `/dev/stdout`, `../share/kypsnow`, `github.com/x`, `KEY@N`, `4:2:0`",
             [("Y/N", None), ("github.com/x", None), ("4:2:0", None)]),
            ("`build-web/kypsnow.html` and `--out=docs/gone.png`", [("docs/gone.png", False)]),
            ("`src/programs/<program>/` and `web/page.js:12`", [("web/page.js", True)]),
        ]
        failures = []
        for line, expected in cases:
            got = [(word, tree.exists(word)) for _, word, kind in named_paths(line, tree) if kind == "word"]
            if got != expected:
                failures.append(f"self-check: {line!r} gave {got}, expected {expected}")
        doc = root / "docs" / "guide.md"
        link_cases = [("guide.md#a-guide", True), ("#whats-new-in-2-parts", True), ("guide.md#gone", False),
                      ("../web/page.js", True), ("gone.md", False), ("https://example.org/x", None)]
        for target, expected in link_cases:
            if link_exists(doc, target) is not expected:
                failures.append(f"self-check: link {target!r} should give {expected}")
        return failures


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__.strip())
        return 0
    if len(argv) > 1:
        print("doc_paths_test: more than one REPOSITORY_ROOT", file=sys.stderr)
        return 2
    root = pathlib.Path(argv[0]) if argv else pathlib.Path(__file__).resolve().parent.parent.parent
    problems = self_check() + problems_in(root.resolve())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
