#!/usr/bin/env python3
"""Runs a qtmutil-cli command under --lang en and --lang pl and checks what it prints.

Usage: check_json_output.py SCHEMA_DIR SCHEMA [--lines N] [--status S,...] -- PROGRAM ARG...

Each run (under the language's locale too) must print one JSON document on standard output
(with --lines, exactly N lines of one document each) that validates against
SCHEMA_DIR/SCHEMA.schema.json under JSON Schema 2020-12, with "version" as its first member and
every member name an ASCII identifier; the exit status must be one of S (default 0); and both
languages must give the same member names. The schemas are checked by python3-jsonschema, which
knows nothing of the program.
"""
import argparse
import json
import os
import pathlib
import re
import subprocess
import sys

import jsonschema

IDENTIFIER = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")


def validator_of(folder, name):
    """The validator of one schema that finds the others of the folder by their file names, as
    they refer to each other; each schema is checked first."""
    schemas = {}
    for path in sorted(folder.glob("*.schema.json")):
        schemas[path.name] = json.loads(path.read_text(encoding="utf-8"))
        jsonschema.Draft202012Validator.check_schema(schemas[path.name])
    schema = schemas[f"{name}.schema.json"]
    try:
        import referencing
        import referencing.jsonschema
    except ImportError:  # python3-jsonschema before 4.18, as in Debian 12
        resolver = jsonschema.RefResolver("", schema, store=schemas)
        return jsonschema.Draft202012Validator(schema, resolver=resolver)
    registry = referencing.Registry().with_resources(
        (uri, referencing.Resource.from_contents(contents, default_specification=referencing.jsonschema.DRAFT202012))
        for uri, contents in schemas.items())
    return jsonschema.Draft202012Validator(schema, registry=registry)


def member_names(value, path, names, problems):
    """Collects the paths of all members ("channels[].value"); complains of a name that is no identifier."""
    if isinstance(value, dict):
        for key, item in value.items():
            if not IDENTIFIER.match(key):
                problems.append(f"member name {key!r} at {path or '/'} is no ASCII identifier")
            names.add(f"{path}.{key}")
            member_names(item, f"{path}.{key}", names, problems)
    elif isinstance(value, list):
        for item in value:
            member_names(item, f"{path}[]", names, problems)


def check_document(text, validator, names, problems, where):
    try:
        pairs = json.loads(text, object_pairs_hook=lambda p: p)
        document = json.loads(text)
    except json.JSONDecodeError as error:
        problems.append(f"{where}: not JSON ({error}): {text[:200]!r}")
        return
    if not pairs or pairs[0][0] != "version":
        problems.append(f"{where}: \"version\" is not the first member")
    for error in sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path)):
        location = "/".join(str(p) for p in error.absolute_path)
        problems.append(f"{where}: at /{location}: {error.message[:300]}")
    member_names(document, "", names, problems)


# Each language also with a locale of its own, which must change no more than the texts.
LOCALES = {"en": "C.UTF-8", "pl": "pl_PL.UTF-8"}


def run(command, language, lines, statuses, validator, problems):
    args = [command[0], "--lang", language] + command[1:]
    environment = dict(os.environ, LC_ALL=LOCALES[language], LANG=LOCALES[language])
    result = subprocess.run(args, capture_output=True, text=True, timeout=60, env=environment)
    where = f"--lang {language}"
    if result.returncode not in statuses:
        problems.append(f"{where}: exit status {result.returncode}; standard error:\n{result.stderr}")
    names = set()
    if lines is None:
        check_document(result.stdout, validator, names, problems, where)
    else:
        got = result.stdout.splitlines()
        if len(got) != lines:
            problems.append(f"{where}: {len(got)} lines, not {lines}:\n{result.stdout[:500]}")
        for number, line in enumerate(got, 1):
            check_document(line, validator, names, problems, f"{where} line {number}")
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("schema_dir", type=pathlib.Path)
    parser.add_argument("schema")
    parser.add_argument("--lines", type=int)
    parser.add_argument("--status", default="0")
    if "--" not in sys.argv:
        parser.error("the command follows --")
    split = sys.argv.index("--")
    options = parser.parse_args(sys.argv[1:split])
    command = sys.argv[split + 1:]
    statuses = {int(s) for s in options.status.split(",")}

    validator = validator_of(options.schema_dir, options.schema)
    problems = []
    english = run(command, "en", options.lines, statuses, validator, problems)
    polish = run(command, "pl", options.lines, statuses, validator, problems)
    if english != polish:
        problems.append("the member names differ between the languages: only in English "
                        f"{sorted(english - polish)}, only in Polish {sorted(polish - english)}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
