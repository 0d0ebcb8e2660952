#!/usr/bin/env bash
# Fails when code under src/ starts a QCoro task and drops it. A dropped task runs on, but an
# exception escaping it stays in its frame and vanishes with it; every fire-and-forget start
# goes through startDetached (app/DetachedTask.h), which logs what escapes.
#
# Compiles every src/ file of a built tree that sees QCoro, without generating code, against a
# copy of QCoro's headers whose Task is [[nodiscard]], and lists each place the compiler sees a
# task dropped. Needs the build's compile_commands.json and its generated headers (build first).
#
#   scripts/check-detached-tasks.sh [BUILD_DIR]    (default: build-tests)
#
# JOBS sets how many compilers run at once (3); CHECK_FOLDERS the folders checked ("src";
# "src tests" checks the tests as well).
#
# Exit status: 0 none found, 1 some found or a file did not compile, 77 no compile database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-tests}" 2>/dev/null && pwd) || {
    echo "check-detached-tasks: no build directory ${1:-$root/build-tests}"
    exit 77
}
if [[ ! -f $build/compile_commands.json ]]; then
    echo "check-detached-tasks: $build has no compile_commands.json; configure the build first"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$root" "$build/compile_commands.json" "$work" "${JOBS:-3}" "${CHECK_FOLDERS:-src}" <<'PY'
import concurrent.futures, json, os, re, shlex, shutil, subprocess, sys

root, database, work, jobs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
folders = tuple(os.path.join(root, folder) + os.sep for folder in sys.argv[5].split())
entries = [e for e in json.load(open(database))
           if os.path.realpath(os.path.join(e["directory"], e["file"])).startswith(folders)]
if not entries:
    sys.exit(f"check-detached-tasks: no file under {' '.join(folders)} in {database}")

def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])

# QCoro's include folder: the one holding qcoro/qcorotask.h.
qcoro = None
for arg in (a for e in entries for a in arguments(e)):
    path = arg[2:] if arg.startswith("-I") else arg
    if os.path.isfile(os.path.join(path, "qcoro", "qcorotask.h")):
        qcoro = path.rstrip("/")
        break
if not qcoro:
    sys.exit("check-detached-tasks: the build does not include QCoro's headers")
marked = os.path.join(work, "qcoro")
shutil.copytree(qcoro, marked, symlinks=True)
header = os.path.join(marked, "qcoro", "qcorotask.h")
text = open(header).read()
text, count = re.subn(r"^class Task \{$", "class [[nodiscard]] Task {", text, flags=re.M)
if count != 1:
    sys.exit(f"check-detached-tasks: cannot mark QCoro's Task in {header} (QCoro changed?)")
open(header, "w").write(text)

# Files that do not see QCoro's Task cannot drop one. Ninja's record of each object's headers
# tells them apart; an object missing from it, or older than one of its inputs, is compiled.
def output_of(entry):
    args = arguments(entry)
    for i, arg in enumerate(args):
        if arg == "-o" and i + 1 < len(args):
            return args[i + 1]
        if arg.startswith("-o") and len(arg) > 2:
            return arg[2:]
    return None

def recorded_headers(directory):
    if not shutil.which("ninja") or not os.path.isfile(os.path.join(directory, "build.ninja")):
        return {}
    listing = subprocess.run(["ninja", "-C", directory, "-t", "deps"], capture_output=True,
                             text=True).stdout
    recorded, current = {}, None
    for line in listing.splitlines():
        if not line.startswith(" "):
            current = line.split(": #deps", 1)[0] if ": #deps" in line else None
            if current:
                recorded[current] = []
        elif current and line.strip():
            recorded[current].append(line.strip())
    return recorded

def sees_task(entry, recorded):
    output = output_of(entry)
    inputs = recorded.get(output) if output else None
    if not inputs:
        return True
    if any(path.endswith("/qcoro/qcorotask.h") for path in inputs):
        return True
    try:
        built = os.stat(os.path.join(entry["directory"], output)).st_mtime
        return any(os.stat(os.path.join(entry["directory"], path)).st_mtime > built
                   for path in inputs)
    except OSError:
        return True

recorded = recorded_headers(os.path.dirname(database))
checked = [e for e in entries if sees_task(e, recorded)]

def command(entry):
    args = arguments(entry)
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        if arg.startswith("-o") and len(arg) > 2:
            continue
        if arg == qcoro or arg.startswith(qcoro + "/") or arg[2:] == qcoro or \
                arg[2:].startswith(qcoro + "/"):
            arg = arg.replace(qcoro, marked, 1)
        out.append(arg)
    return out + ["-fsyntax-only"]

dropped = re.compile(r"^(.*?:\d+:\d+): warning: ignoring return(?:ed)? value of type "
                     r"['\u2018](?:QCoro::)?Task")

def check(entry):
    result = subprocess.run(command(entry), cwd=entry["directory"], capture_output=True,
                            text=True, env=dict(os.environ, LC_ALL="C"))
    places = []
    for line in result.stderr.splitlines():
        if m := dropped.match(line):
            file, position = m.group(1).split(":", 1)
            path = os.path.realpath(os.path.join(entry["directory"], file))
            places.append(f"{os.path.relpath(path, root)}:{position}")
    return entry["file"], result.returncode, places, result.stderr

places, failed = set(), []
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for file, code, found, stderr in pool.map(check, checked):
        places.update(found)
        if code != 0:
            failed.append((file, stderr))

for file, stderr in failed:
    print(f"check-detached-tasks: {file} does not compile:\n{stderr}")
for place in sorted(places):
    print(f"{place}: a QCoro task is started and dropped; start it with startDetached")
print(f"check-detached-tasks: {len(checked)} of {len(entries)} files see QCoro's Task; "
      f"{len(places)} dropped task(s)"
      + (f", {len(failed)} file(s) did not compile" if failed else ""))
sys.exit(1 if places or failed else 0)
PY
