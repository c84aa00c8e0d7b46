#!/usr/bin/python3
"""Makes the pseudo-translation from the window's text catalog (a .ts file).

Every text comes back about a third longer and marked: "Ping All" becomes
"[Píñg Áll ~~~]". A text on screen without the bracket escaped translation;
one cut short shows where a box does not grow. Place markers (%1, %L2, %n),
the letter after a mnemonic's & and line breaks stay as they are; a file
dialog's filter keeps its patterns and ends with its last one.

    pseudo_translate.py CATALOG.ts PSEUDO.ts
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

ACCENTED = str.maketrans("aeiouyncAEIOUYNC", "áéíóúýñçÁÉÍÓÚÝÑÇ")
# A place marker, a mnemonic with its letter, or a filter's "(*.log *.txt)".
KEPT = re.compile(r"%L?\d+|%n|&.|\([^()]*\*[^()]*\)")


def pseudo(text: str) -> str:
    parts, last = [], 0
    for m in KEPT.finditer(text):
        parts.append(text[last:m.start()].translate(ACCENTED))
        parts.append(m.group(0))
        last = m.end()
    parts.append(text[last:].translate(ACCENTED))
    body = "".join(parts)
    pad = "~" * max(1, math.ceil(len(text) * 0.35) - 3)
    if "(*" in text:  # a filter must end with its pattern
        return "[" + pad + " " + body
    return "[" + body + " " + pad + "]"


def main(source: str, target: str) -> None:
    tree = ET.parse(source)
    root = tree.getroot()
    root.set("language", "en")
    for message in root.iter("message"):
        text = message.findtext("source", default="")
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.clear()
        translation.text = pseudo(text)
    tree.write(target, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
