#!/usr/bin/env python3
"""flictool info --json, as a script reads it: one JSON document whose fields say what the text
says, for whole flics, a packed program, a last frame cut short, a fault, and a file name that no
JSON string could hold as it stands.

usage: info_json.py FLICTOOL FILES_DIR WORK_DIR [PROGRAM]
"""
import json
import os
import shutil
import subprocess
import sys

FLICTOOL, FILES, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
PROGRAM = sys.argv[4] if len(sys.argv) > 4 else None
failures = []


def run(path, json_form=True):
    args = [FLICTOOL, "info"] + (["--json"] if json_form else []) + ["--", path]
    done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def check(name, condition, what):
    if not condition:
        failures.append(f"{name}: {what}")


def whole_flic(name, doc):
    header = doc["header"]
    check(name, header["kind"] == "FLI" and header["magic"] == 0xAF11, f"header {header}")
    check(name, (header["frames"], header["width"], header["height"]) == (2, 8, 4), f"header {header}")
    check(name, header["speed"] == 7 and header["speed_unit"] == "jiffy", f"speed {header}")
    # 7 jiffies as the player times them: 100 ms a frame.
    check(name, doc["timing"] == {"interval_ms": 100, "fps": 10, "duration_ms": 200}, f"timing {doc['timing']}")
    kinds = [r["kind"] for r in doc["records"]]
    check(name, kinds == ["frame", "frame", "ring"], f"records {kinds}")
    check(name, [r["number"] for r in doc["records"]] == [1, 2, 3], "record numbers")
    check(name, all(r["missing_bytes"] == 0 for r in doc["records"]), "missing bytes in a whole flic")
    first = doc["records"][0]
    check(name, first["offset"] == 128 and first["chunk_count"] == 2, f"frame 1 {first}")
    check(name, [c["name"] for c in first["chunks"]] == ["COLOR_64", "BYTE_RUN"], f"frame 1 chunks {first}")
    check(name, doc["totals"]["records"] == 3, f"totals {doc['totals']}")
    check(name, doc["totals"]["bytes"] == sum(max(r["size"], 16) for r in doc["records"]), "bytes of records")
    check(name, doc["after_frames"] is None and doc["fault"] is None, "a fault in a whole flic")


def cut_body(name, doc):
    records = doc["records"]
    check(name, [r["kind"] for r in records] == ["frame", "frame"], f"records {records}")
    last = records[-1]
    # The file ends halfway into frame 2's body (write_bad_inputs).
    body = last["size"] - 16
    check(name, last["missing_bytes"] == body - body // 2, f"missing {last}")
    check(name, doc["fault"] is None, "a cut-short last frame is no fault")


def truncated(name, doc):
    check(name, len(doc["records"]) == 1, f"records {doc['records']}")
    fault = doc["fault"]
    check(name, fault is not None and fault["frame"] == 2 and fault["offset"] == doc["records"][0]["offset"] + doc["records"][0]["size"],
          f"fault {fault}")
    check(name, fault is not None and "cut short" in fault["text"], f"fault {fault}")


def packed(name, doc):
    check(name, doc["flic_offset"] > 0, f"flic_offset {doc['flic_offset']}")
    check(name, doc["header"]["width"] == 320 and doc["header"]["height"] == 200, f"header {doc['header']}")
    check(name, doc["timing"]["duration_ms"] == doc["header"]["frames"] * doc["timing"]["interval_ms"], "duration")
    check(name, len(doc["records"]) == doc["header"]["frames"] + 1, "every frame and the ring frame")


# Each case: name, the file, the exit status, what the document must say.
cases = [
    ("whole_flic", os.path.join(FILES, "good.fli"), 0, whole_flic),
    ("last_frame_cut_short", os.path.join(FILES, "body_cut.fli"), 0, cut_body),
    ("frame_cut_before_its_magic", os.path.join(FILES, "truncated.fli"), 1, truncated),
]
if PROGRAM:
    cases.append(("packed_program", PROGRAM, 0, packed))

os.makedirs(WORK, exist_ok=True)
odd = os.path.join(os.fsencode(WORK), b'quote" back\\slash \x01 \xff\xfe \xc3\xa9.fli')
shutil.copyfile(os.path.join(FILES, "good.fli"), odd)
cases.append(("odd_file_name", os.fsdecode(odd), 0, whole_flic))

for name, path, status, verify in cases:
    code, out, err = run(path)
    if code != status:
        failures.append(f"{name}: exit status {code}, want {status}; {err.decode(errors='replace')}")
        continue
    try:
        doc = json.loads(out.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        failures.append(f"{name}: not JSON: {error}")
        continue
    check(name, doc.get("version") == 1, f"version {doc.get('version')}")
    verify(name, doc)
    if name == "odd_file_name":
        want = os.fsdecode(odd).encode("utf-8", "surrogateescape").decode("utf-8", "replace")
        check(name, doc["file"] == want, f"file {doc['file']!r}, want {want!r}")
    else:
        check(name, doc["file"] == path, f"file {doc['file']!r}")
    # The text form tells the same totals.
    _, text, _ = run(path, json_form=False)
    totals = doc["totals"]
    line = next((l for l in text.decode(errors="replace").splitlines() if l.startswith("totals: ")), "")
    check(name, f"{totals['records']} record" in line and f"{totals['bytes']} bytes of records" in line,
          f"text totals '{line}' against {totals}")
    # A fault is said once on standard error, as without --json.
    lines = err.decode(errors="replace").splitlines()
    check(name, len(lines) == (1 if status else 0), f"standard error: {lines}")

os.remove(odd)
for failure in failures:
    print("FAIL:", failure)
if not failures:
    print(f"info --json: {len(cases)} cases as expected")
sys.exit(1 if failures else 0)
