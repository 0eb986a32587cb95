#!/usr/bin/env python3
"""Prints one hash per PDF file that stands for what a reader sees of it:
everything reachable from the catalogue (pages, their decoded contents and
resources, forms, optional-content layers and their order, annotations and
their texts), independent of object numbers and of how streams are
compressed. Dates and the file identifier are left out, so that two runs of
the same work give the same hash.

    bench/result_hash.py FILE.pdf...     prints "HASH FILE" per file

It reads the files through qpdf's JSON output (qpdf --json=2, streams
decoded as far as qpdf can)."""
import base64
import hashlib
import json
import subprocess
import sys

SKIPPED = {"/CreationDate", "/ModDate", "/M", "/ID", "/Length", "/Filter", "/DecodeParms", "/Metadata"}


def load(path):
    out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--decode-level=generalized",
                          "--json-stream-data=inline", path], check=True, capture_output=True).stdout
    objects = json.loads(out)["qpdf"][1]
    return {key[4:] if key.startswith("obj:") else key: value for key, value in objects.items()}


def file_hash(path):
    objects = load(path)
    done = {}

    def is_ref(v):
        return isinstance(v, str) and v.endswith(" R") and v.count(" ") == 2 and v.split(" ")[0].isdigit()

    def dump(v, path_refs):
        if is_ref(v):
            if v in path_refs:
                return "<up>"
            if v in done:
                return done[v]
            entry = objects.get(v)
            if entry is None:
                text = "null"
            else:
                inner = path_refs | {v}
                if "stream" in entry:
                    data = base64.b64decode(entry["stream"].get("data", ""))
                    text = "stream(" + dump(entry["stream"]["dict"], inner) + "," + \
                           hashlib.sha256(data).hexdigest() + ")"
                else:
                    text = dump(entry.get("value"), inner)
            h = "#" + hashlib.sha256(text.encode()).hexdigest()[:24]
            done[v] = h
            return h
        if isinstance(v, dict):
            return "{" + ",".join(k + ":" + dump(v[k], path_refs) for k in sorted(v)
                                  if k not in SKIPPED and k != "/Parent" and k != "/P") + "}"
        if isinstance(v, list):
            return "[" + ",".join(dump(x, path_refs) for x in v) + "]"
        return json.dumps(v)

    root = objects["trailer"]["value"]["/Root"]
    return dump(root, set())[1:17]


for f in sys.argv[1:]:
    print(file_hash(f), f)
