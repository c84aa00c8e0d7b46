#!/usr/bin/python3
"""The translation files hold exactly the texts the window has.

translation_catalog_check.py TRANSLATIONS_DIR FRESH.ts

FRESH.ts is what lupdate reads from the sources in this build. The
catalog corvane.ts must list the same texts (a new text missing from it,
or one the sources no longer have, fails: `cmake --build build -t
update_translations` mends both); each corvane_<language>.ts must list them
too, every one translated.
"""
import pathlib
import sys
import xml.etree.ElementTree as ET


def texts(ts: pathlib.Path, finished: bool = False) -> set:
    found, problems = set(), []
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            key = (name, message.findtext("source"))
            kind = message.find("translation").get("type", "")
            if kind in ("obsolete", "vanished"):
                problems.append(f"{ts.name}: no longer in the sources: {key}")
            elif finished and kind == "unfinished":
                problems.append(f"{ts.name}: not translated: {key}")
            found.add(key)
    return found, problems


def main(folder: str, fresh: str) -> int:
    wanted, _ = texts(pathlib.Path(fresh))
    failures = []
    catalog = pathlib.Path(folder) / "corvane.ts"
    for ts in [catalog] + sorted(pathlib.Path(folder).glob("corvane_*.ts")):
        have, problems = texts(ts, finished=ts != catalog)
        failures += problems
        failures += [f"{ts.name}: missing {k}" for k in sorted(wanted - have)]
        failures += [f"{ts.name}: no longer in the sources: {k}" for k in sorted(have - wanted)]
    for f in failures:
        print(f)
    print(f"{len(wanted)} texts; {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
