#!/usr/bin/env python3
"""Outside readers and writers for the phonebook export tests.

  pbpeer.py read-csv FILE         prints each row's cells, tab-separated
  pbpeer.py read-vcard FILE       prints FN, TEL values and NOTE of every card
  pbpeer.py write-csv FILE EOL    writes a contact file with csv.writer
  pbpeer.py write-vcard FILE      writes two cards with vobject
"""
import csv
import sys


def read_csv(path):
    with open(path, newline="", encoding="cp1252") as f:
        for row in csv.reader(f):
            print("\t".join(row))


def read_vcard(path):
    import vobject
    with open(path, encoding="cp1252", newline="") as f:
        text = f.read()
    for card in vobject.readComponents(text):
        tels = [t.value for t in card.contents.get("tel", [])]
        note = card.note.value if "note" in card.contents else ""
        mail = card.email.value if "email" in card.contents else ""
        print("\t".join([card.fn.value, "|".join(tels), mail, note]))


def write_csv(path, eol):
    rows = [
        ["Name", "Mobile", "Home", "Group", "Office", "E-mail", "Note"],
        ["Lee, Ann", "123", "", "", "", "", 'She said "hi"'],
        ['Bob "B"', "456", "789", "Work", "", "bob@example.org", "a,b"],
    ]
    with open(path, "w", newline="", encoding="cp1252") as f:
        w = csv.writer(f, lineterminator="\r\n" if eol == "crlf" else "\n")
        w.writerows(rows)


def write_vcard(path):
    import vobject
    out = []
    for name, tel in (("Ann Lee", "123"), ("A very long name that is folded by the writer because it is long", "456")):
        c = vobject.vCard()
        c.add("n").value = vobject.vcard.Name(family=name)
        c.add("fn").value = name
        t = c.add("tel")
        t.value = tel
        t.type_param = "CELL"
        out.append(c.serialize())
    with open(path, "w", newline="") as f:
        f.write("".join(out))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "read-csv":
        read_csv(sys.argv[2])
    elif cmd == "read-vcard":
        read_vcard(sys.argv[2])
    elif cmd == "write-csv":
        write_csv(sys.argv[2], sys.argv[3])
    elif cmd == "write-vcard":
        write_vcard(sys.argv[2])
