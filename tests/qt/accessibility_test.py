"""Drives the running program as a screen reader user would: through the
accessibility tree that AT-SPI shows, never through the toolkit.

It finds the buttons and the name box by their names, types a common name,
chooses two files through the Open dialog, reads the file list's lines,
starts the rename with the button's own action, answers the confirmation
box, reads the renamed lines and ends the program with Exit.

Usage: accessibility_test.py FOLDER, where FOLDER holds b.jpg and a.jpg and
is the program's working directory.
"""

import os
import sys
import time

import pyatspi
from gi.repository import Atspi

FOLDER = sys.argv[1]
TIMEOUT = 20.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find):
    """Polls `find` until it returns something; fails after TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes while it is walked
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail("no " + what)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    for node in walk(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Tavorin":
            return app
    return None


def press(node):
    """Starts the node's press action without waiting for what it opens: a
    modal box keeps the call from returning until the box is closed."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%s %r has no Press action, only %r" % (node.getRoleName(), node.name, names))
    Atspi.set_timeout(300, -1)
    try:
        action.doAction(names.index("Press"))
    except Exception:
        pass  # the reply comes once the box closes; nobody waits for it
    finally:
        Atspi.set_timeout(-1, -1)


def lines(file_list):
    return [file_list.getChildAtIndex(i).name for i in range(file_list.childCount)]


def type_into(text_box, text):
    if not text_box.queryEditableText().setTextContents(text):
        fail("could not type into %r" % text_box.name)


def dialog(app, role):
    """The first top-level window of the program with the given role other
    than the main window."""
    def look():
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.getRoleName() == role and window.name != "Tavorin":
                return window
        return None
    return wait_for(role, look)


app = wait_for("program on the accessibility bus", application)
mainForm = wait_for("main window", lambda: find(app, "frame", "Tavorin"))

buttons = {}
for name in ("Select Files", "Tavorin", "Help", "Exit"):
    buttons[name] = find(mainForm, "push button", name) or fail("no button " + name)
name_box = find(mainForm, "text", "Common FileName") or fail("no Common FileName box")
file_list = find(mainForm, "list") or fail("no file list")
if file_list.name == "":
    fail("the file list has no name")
if file_list.childCount != 0:
    fail("the list is not empty at start: %r" % lines(file_list))
if buttons["Tavorin"].getState().contains(pyatspi.STATE_ENABLED):
    fail("the rename button is enabled before files are chosen")

type_into(name_box, "trip")

# Choosing files through the Open dialog, by the name box of the dialog.
press(buttons["Select Files"])
open_dialog = dialog(app, "dialog")
file_name = wait_for("file name box in the Open dialog",
                     lambda: find(open_dialog, "text", "File name:"))
type_into(file_name, '"b.jpg" "a.jpg"')
press(wait_for("Open button", lambda: find(open_dialog, "push button", "Open")))

wanted = [os.path.join(FOLDER, "b.jpg"), os.path.join(FOLDER, "a.jpg")]
wait_for("the chosen files in the list", lambda: lines(file_list) == wanted)
if not buttons["Tavorin"].getState().contains(pyatspi.STATE_ENABLED):
    fail("the rename button stays disabled with files in the list")

# The rename, through the button's own action, and the confirmation box.
press(buttons["Tavorin"])
confirm = dialog(app, "alert")
question = find(confirm, "label", "Rename selected files ?")
if question is None:
    fail("the confirmation box does not ask: %r" % [n.name for n in walk(confirm)])
press(wait_for("Yes button", lambda: find(confirm, "push button", "Yes")))

renamed = [os.path.join(FOLDER, "trip01.jpg"), os.path.join(FOLDER, "trip02.jpg")]
wait_for("the renamed files in the list", lambda: lines(file_list) == renamed)
on_disk = sorted(os.listdir(FOLDER))
if on_disk != ["trip01.jpg", "trip02.jpg"]:
    fail("files on disk: %r" % on_disk)

press(buttons["Exit"])
print("accessibility test passed")
