#!/usr/bin/env python3
"""Parses an SVG file as XML and prints every <text> and <title> in it, one a line, in document order.

Exits 1, naming the fault, when the file is not well-formed XML or its root is not an SVG element.
"""
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"


def main(path):
    try:
        root = ElementTree.parse(path).getroot()
    except (ElementTree.ParseError, OSError) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    if root.tag != SVG + "svg":
        print(f"{path}: the root is {root.tag}, not svg", file=sys.stderr)
        return 1
    for element in root.iter():
        if element.tag in (SVG + "text", SVG + "title"):
            sys.stdout.write("".join(element.itertext()).replace("\n", " ") + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
