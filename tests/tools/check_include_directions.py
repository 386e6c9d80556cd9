#!/usr/bin/env python3
"""Layers point down: a file of a layer includes only headers of its own layer or of layers below.

The layer graph comes from the build (cmake/DiveroLayers.cmake, written out as
layers.txt, one layer a line: "<name> <folders> <every layer below>", lists
comma-separated). An include is resolved the way the compiler resolves it:
beside the including file, then from the source root, then from Include/.
Includes that resolve to no file of the tree (system headers) are not ours.

Usage: check_include_directions.py <source root> <layers.txt>
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc", ".def")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">\n]+)[">]', re.MULTILINE)


def read_graph(path):
    """Returns [(layer, [folders], {layers below})]."""
    layers = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            below = set(fields[2].split(",")) if len(fields) > 2 else set()
            layers.append((fields[0], fields[1].split(","), below))
    return layers


def layer_of(relpath, folder_layers):
    """The layer owning a path below the source root; the longest folder wins."""
    best = None
    for folder, layer in folder_layers:
        if relpath == folder or relpath.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, layer)
    return best[1] if best else None


def resolve(root, including_dir, quote, name):
    candidates = [os.path.join(root, name), os.path.join(root, "Include", name)]
    if quote == '"':
        candidates.insert(0, os.path.join(including_dir, name))
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.normpath(candidate), root)
    return None


def violations(root, layers):
    folder_layers = [(folder, name) for name, folders, _ in layers for folder in folders]
    below = {name: below for name, _, below in layers}
    found = []
    for folder, layer in folder_layers:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relpath = os.path.relpath(path, root)
                if layer_of(relpath, folder_layers) != layer:
                    continue  # a nested folder of another layer checks it
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = resolve(root, directory, match.group(1), match.group(2))
                    if target is None:
                        continue
                    target_layer = layer_of(target, folder_layers)
                    if target_layer is None or target_layer == layer or target_layer in below[layer]:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    found.append(f"{relpath}:{line}: includes \"{match.group(2)}\" of {target_layer}, "
                                 f"which is not below {layer}")
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root, graph = sys.argv[1], sys.argv[2]
    layers = read_graph(graph)
    if not layers:
        print(f"{graph}: no layers", file=sys.stderr)
        return 1
    found = violations(root, layers)
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} include(s) point up the layer graph (cmake/DiveroLayers.cmake)")
        return 1
    print(f"every include points down the graph of {len(layers)} layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
