#!/usr/bin/env python3
"""The house's structure, read from the code's own includes.

Prints which folder includes which (with the number of includes), and each
layer's and folder's share of the source lines; fails (exit 1) when an include
runs up a layer or sideways between two layers of one rank (programs > hosts
and content > demo and files > machine), when the demo includes a header of
the machine other than the platform's, or when folders include one another
in a circle.

    tools/check_layers.py [--quiet] [SOURCE_ROOT]   (default: src beside tools/)
"""
import collections
import pathlib
import re
import sys

# Each layer may use only those of a lower rank; two of one rank neither other.
RANK = {"machine": 0, "demo": 1, "files": 1, "hosts": 2, "content": 2, "programs": 3}
LAYERS = sorted(RANK, key=lambda layer: (RANK[layer], layer))
# The demo reaches the machine only through its platform services.
DEMO_MAY_INCLUDE_OF_MACHINE = {"services/platform.h"}
USAGE = __doc__.strip().split("\n\n")[-1].strip()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(root, path):
    layer, folder = path.relative_to(root).parts[:2]
    return layer, folder


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__.strip())
        return 0
    quiet = "--quiet" in argv
    args = [a for a in argv if a != "--quiet"]
    unknown = [a for a in args if a.startswith("-")]
    if unknown or len(args) > 1:
        what = f"unknown option '{unknown[0]}'" if unknown else "more than one SOURCE_ROOT"
        print(f"check_layers: {what}\nTry 'check_layers.py --help'.", file=sys.stderr)
        return 2
    root = pathlib.Path(args[0]) if args else pathlib.Path(__file__).resolve().parent.parent / "src"
    files = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp") and len(p.relative_to(root).parts) > 2)

    # Which layer each include folder belongs to: a folder's name is unique in the house.
    owner = {}
    problems = []
    for path in files:
        layer, folder = folder_of(root, path)
        if owner.setdefault(folder, layer) != layer:
            problems.append(f"folder name {folder} is in both {owner[folder]} and {layer}")

    edges = collections.Counter()
    lines = collections.Counter()
    for path in files:
        layer, folder = folder_of(root, path)
        text = path.read_text(encoding="utf-8")
        lines[(layer, folder)] += text.count("\n")
        for included in INCLUDE.findall(text):
            target = included.split("/")[0]
            if target not in owner:
                problems.append(f"{path.relative_to(root)} includes {included}, which is in no folder of the house")
                continue
            if owner[target] != layer and RANK[owner[target]] >= RANK[layer]:
                problems.append(f"{path.relative_to(root)} includes {included}: {layer} may not use {owner[target]}")
            if layer == "demo" and owner[target] == "machine" and included not in DEMO_MAY_INCLUDE_OF_MACHINE:
                problems.append(f"{path.relative_to(root)} includes {included}: the demo reaches the machine only "
                                "through services/platform.h")
            if target != folder:
                edges[(f"{layer}/{folder}", f"{owner[target]}/{target}")] += 1

    # Circles between folders, by a depth-first walk.
    graph = collections.defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
    state = {}

    def walk(node, trail):
        state[node] = "open"
        for nxt in sorted(graph[node]):
            if state.get(nxt) == "open":
                circle = trail[trail.index(nxt):] + [nxt]
                problems.append("folders include one another in a circle: " + " -> ".join(circle))
            elif nxt not in state:
                walk(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            walk(node, [node])

    if not quiet:
        print("Includes between folders (count):")
        for layer in reversed(LAYERS):
            for (source, target), count in sorted(edges.items()):
                if source.startswith(layer + "/"):
                    print(f"  {source:22} -> {target:22} {count:3}")
        total = sum(lines.values())
        print(f"\nSource lines ({total} in all):")
        for layer in reversed(LAYERS):
            in_layer = {f: n for (l, f), n in lines.items() if l == layer}
            share = 100 * sum(in_layer.values()) / total
            parts = ", ".join(f"{f} {100 * n / total:.0f} %" for f, n in sorted(in_layer.items(), key=lambda x: -x[1]))
            print(f"  {layer:9} {share:4.0f} %   {parts}")
    for problem in problems:
        print("check_layers: " + problem, file=sys.stderr)
    if not problems and not quiet:
        print("\nNo include runs up a layer; no folders include one another in a circle.")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
