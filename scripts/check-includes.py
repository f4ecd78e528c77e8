#!/usr/bin/env python3
"""Checks the direction of every #include between the project's folders.

Each folder may include only the folders its rule names (docs/architecture.md
draws the same arrows). A file belongs to the longest folder prefix that has a
rule; folders without a rule (tools/, bench/, fuzz/, ...) are not
checked. A test (a file under a tests/ folder) may also include the shared test
support, the simulated modem and its own folder's tests. Folders marked
wx-free must not reach a wx header, directly or through the headers they
include (the toolkit's wx-free rules in ui/ may be used, its windows not).
Prints every wrong arrow and exits 1 when there is one.
"""
import os
import re
import sys

PLATFORM = ["platform/"]
CORE_LOW = PLATFORM + ["core/settings/", "core/store/", "core/atchannel/"]
LIBRARIES = ["qmi/framework/", "qmi/messages/", "download/", "ui/"]
AREA_LOGIC = ["messages/", "phonebook/", "calls/", "connection/", "ndis/"]
AREA_WINDOWS = [area + "windows/" for area in AREA_LOGIC]
MAIN_LOGIC = CORE_LOW + LIBRARIES + AREA_LOGIC + ["core/mainwindow/"]
WINDOWS = MAIN_LOGIC + ["ui/", "core/windows/"]
TERMINAL_LOGIC = PLATFORM + ["terminal/"]
TERMINAL_UPPER = ["terminal/transfer/", "terminal/windows/", "terminal/app/"]

# folder -> (folders it may include, folders excluded from those, wx allowed)
RULES = {
    "platform/": (PLATFORM, [], False),
    "platform/wx/": (PLATFORM, [], True),
    "core/settings/": (PLATFORM + ["core/settings/"], [], False),
    "core/store/": (PLATFORM + ["core/store/"], [], False),
    "core/atchannel/": (PLATFORM + ["core/settings/", "core/atchannel/"], [], False),
    "qmi/framework/": (PLATFORM + ["qmi/framework/"], [], False),
    "qmi/messages/": (PLATFORM + ["qmi/framework/", "qmi/messages/"], [], False),
    "download/": (PLATFORM + ["download/"], [], False),
    "ui/": (PLATFORM + ["ui/"], [], True),
    "core/mainwindow/": (MAIN_LOGIC, AREA_WINDOWS, False),
    "core/windows/": (WINDOWS, AREA_WINDOWS, True),
    "core/app/": (WINDOWS + AREA_WINDOWS + ["core/app/"], [], True),
    "terminal/": (TERMINAL_LOGIC, TERMINAL_UPPER, False),
    "terminal/transfer/": (TERMINAL_LOGIC, TERMINAL_UPPER[1:], False),
    # Above the session and the transfer engine, below the windows, no wx.
    "terminal/dialer/": (TERMINAL_LOGIC, TERMINAL_UPPER[1:], False),
    "terminal/files/": (TERMINAL_LOGIC, TERMINAL_UPPER[1:], False),
    "terminal/script/": (TERMINAL_LOGIC, TERMINAL_UPPER[1:], False),
    "terminal/transfer/windows/": (TERMINAL_LOGIC + ["ui/"], ["terminal/app/"], True),
    "terminal/windows/": (TERMINAL_LOGIC + ["ui/"], ["terminal/app/"], True),
    # The terminal's one tests/ folder tests every layer, windows included.
    "terminal/tests/": (TERMINAL_LOGIC + ["ui/"], [], True),
    "terminal/app/": (TERMINAL_LOGIC + ["ui/"], [], True),
    "setup/": (PLATFORM + ["setup/"], [], False),
}
for area in AREA_LOGIC:
    RULES[area] = (CORE_LOW + LIBRARIES + AREA_LOGIC, AREA_WINDOWS, False)
    RULES[area + "windows/"] = (WINDOWS + AREA_WINDOWS, [], True)

TEST_EXTRAS = ["tests/support/", "tools/modem-sim/"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp")
SKIP_DIRS = {"build", ".git"}


def rule_for(path):
    best = None
    for folder in RULES:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def starts_any(name, prefixes):
    return any(name.startswith(p) for p in prefixes)


def includes_of(root, path):
    """The (line, kind, name) of every #include in a file."""
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
    except OSError:
        return []
    out = []
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if m:
            out.append((number, m.group(1), m.group(2)))
    return out


_wx_chain = {}


def wx_chain(root, header, seen=()):
    """The chain of headers through which `header` reaches wx, or None."""
    if header in _wx_chain:
        return _wx_chain[header]
    if header in seen:
        return None
    chain = None
    for _, kind, name in includes_of(root, header):
        if kind == "<":
            if name.startswith("wx/"):
                chain = [header, "<" + name + ">"]
                break
        elif "/" in name and os.path.isfile(os.path.join(root, name)):
            sub = wx_chain(root, name, seen + (header,))
            if sub:
                chain = [header] + sub
                break
    _wx_chain[header] = chain
    return chain


def check_file(root, path):
    folder = rule_for(path)
    if folder is None:
        return []
    allowed, excluded, wx_allowed = RULES[folder]
    parts = path.split("/")
    in_tests = "tests" in parts[:-1]
    if in_tests:
        own_tests = "/".join(parts[: parts.index("tests") + 1]) + "/"
        allowed = allowed + TEST_EXTRAS + [own_tests]
    faults = []
    for number, kind, name in includes_of(root, path):
        if kind == "<":
            if name.startswith("wx/") and not wx_allowed:
                faults.append(f"{path}:{number}: {folder} does not include wx (<{name}>)")
            continue
        if "/" not in name:
            continue  # a header beside the file
        if not starts_any(name, allowed) or starts_any(name, excluded):
            faults.append(f'{path}:{number}: {folder} may not include "{name}"')
        elif not wx_allowed:
            chain = wx_chain(root, name)
            if chain:
                faults.append(f"{path}:{number}: {folder} does not include wx (through {' -> '.join(chain)})")
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames if not (rel_dir == "." and d in SKIP_DIRS) and not d.startswith("."))
        for name in sorted(filenames):
            if name.endswith(SOURCES):
                rel = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
                faults.extend(check_file(root, rel))
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-includes: {len(faults)} include(s) against the arrows of docs/architecture.md")
        return 1
    print("check-includes: every include follows the arrows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
