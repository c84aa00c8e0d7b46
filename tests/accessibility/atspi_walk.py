#!/usr/bin/python3
"""Walks what a screen reader sees of the running window over AT-SPI.

Run under an X server and a session bus of its own (run_atspi_walk.sh sets
them up). Starts the program with a store of its own, then checks the main
window, the host options dialog, the History view and Network Statistics:
no actionable object without a name (scroll bars aside), the picture
buttons are push buttons whose press action works, the page strip is a list
of four page tabs with one selected.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

# Roles an operator acts on or reads as a whole; each must have a name.
ACTIONABLE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_MENU,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TEXT, pyatspi.ROLE_CHART,
}
# Their insides (rows, cells, headers) are named by what they hold.
CONTAINERS = {pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE,
              pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_SCROLL_BAR,
              pyatspi.ROLE_COMBO_BOX}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def wait_for(what, probe, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes under us while the window builds
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit("FAIL: waited %.0f s for %s" % (seconds, what))


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(acc, path=""):
    """Every showing object under acc with the path of roles that leads to it."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        here = "%s/%s" % (path, child.getRoleName())
        yield child, here
        if child.getRole() not in CONTAINERS:
            yield from walk(child, here)


def unnamed_actionable(root):
    bad = []
    for acc, path in walk(root):
        role = acc.getRole()
        # Text the operator cannot change is read out as it stands (the captions).
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and not acc.getState().contains(pyatspi.STATE_EDITABLE):
            continue
        if role in ACTIONABLE and not acc.name.strip():
            bad.append("%s at %s" % (path, where_is(acc)))
    return bad


def where_is(acc):
    """Where an object sits on the screen and what it says, to find it by."""
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        spot = "(%d,%d %dx%d)" % (e.x, e.y, e.width, e.height)
    except Exception:
        spot = "(?)"
    try:
        t = acc.queryText()
        spot += " %r" % t.getText(0, min(t.characterCount, 30))
    except Exception:
        pass
    return spot


def named(root, role, name, objects=None):
    """The first object of `role` called `name`: among the showing ones, or those `objects` yields."""
    for acc, _ in (objects or walk)(root):
        if acc.getRole() == role and acc.name == name:
            return acc
    return None


def action_names(acc):
    try:
        act = acc.queryAction()
    except NotImplementedError:
        return []
    return [act.getName(i) for i in range(act.nActions)]


def press(acc):
    act = acc.queryAction()
    for i in range(act.nActions):
        if act.getName(i) == "Press":
            return act.doAction(i)
    raise AssertionError("%s has no Press action" % acc.name)


def top_windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount) if app.getChildAtIndex(i) is not None]


def window_named(app, name_part):
    for w in top_windows(app):
        if showing(w) and name_part in w.name:
            return w
    return None


def check_unnamed(where, root):
    bad = unnamed_actionable(root)
    if bad:
        fail("%s: %d actionable objects without a name: %s" % (where, len(bad), ", ".join(bad[:12])))
    else:
        print("ok: %s: every actionable object has a name" % where, flush=True)


KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B}


def key(keysym_name):
    """A key press and release through the registry, as a screen reader sends it."""
    pyatspi.Registry.generateKeyboardEvent(KEYSYMS[keysym_name], None, pyatspi.KEY_SYM)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    args = ap.parse_args()

    home = tempfile.mkdtemp(prefix="corvane-a11y-")
    # A runtime folder of its own: the one-instance lock lives there, so a
    # program running elsewhere for this user does not stop this one.
    runtime = os.path.join(home, "run")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=runtime,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    # The registry runs before the program starts, so the program's first
    # call finds it there.
    pyatspi.Registry.getDesktop(0).childCount
    program = subprocess.Popen([args.program], env=env, cwd=home)
    try:
        run(program)
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


def run(program):
    desktop = pyatspi.Registry.getDesktop(0)

    def app_of_program():
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None

    app = wait_for("the program on the accessibility bus", app_of_program, 60)
    main_window = wait_for("the main window", lambda: window_named(app, "Corvane"), 60)
    # The window is built in two steps; wait for the pages under the first.
    wait_for("the page tabs", lambda: len([a for a, _ in walk(main_window)
                                           if a.getRole() == pyatspi.ROLE_PAGE_TAB]) == 4)

    check_unnamed("main window", main_window)

    # The picture buttons: push buttons with a press action.
    for caption in ("Ping", "Stop", "Ping All", "Stop All", "Add"):
        b = named(main_window, pyatspi.ROLE_PUSH_BUTTON, caption)
        if b is None:
            fail("no push button named %r" % caption)
        elif "Press" not in action_names(b):
            fail("push button %r has no Press action (%s)" % (caption, action_names(b)))

    tabs = [a for a, _ in walk(main_window) if a.getRole() == pyatspi.ROLE_PAGE_TAB]
    names = [t.name for t in tabs]
    if names != ["Ping", "All Port Scan", "Single Port Scan", "Service Scan"]:
        fail("page tabs are %s" % names)
    selected = [t.name for t in tabs if t.getState().contains(pyatspi.STATE_SELECTED)]
    if selected != ["Ping"]:
        fail("selected page tabs at start: %s" % selected)

    # Pressing works: a host typed into the add box and Add pressed lands in the tree.
    entries = [a for a, _ in walk(main_window) if a.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)
               and a.name == "Host to add"]
    if not entries:
        fail("no entry named 'Host to add'")
    else:
        entries[0].queryEditableText().setTextContents("127.0.0.1")
        press(named(main_window, pyatspi.ROLE_PUSH_BUTTON, "Add"))
        tree = named(main_window, pyatspi.ROLE_TREE, "Hosts") or named(main_window, pyatspi.ROLE_TREE_TABLE, "Hosts")
        if tree is None:
            fail("no tree named 'Hosts'")
        else:
            def host_row():
                for a, _ in walk_all(tree):
                    if a.name == "127.0.0.1":
                        return a
                return None
            row = wait_for("the added host in the tree", host_row, 10)
            print("ok: Add pressed through its action put %s in the tree (%s)" % (row.name, row.description),
                  flush=True)

    # A page tab's press shows its page.
    press(tabs[1])
    wait_for("All Port Scan selected",
             lambda: tabs[1].getState().contains(pyatspi.STATE_SELECTED)
             and not tabs[0].getState().contains(pyatspi.STATE_SELECTED), 5)
    print("ok: pressing a page tab selects it", flush=True)
    check_unnamed("main window, All Port Scan page", main_window)
    press(tabs[2])
    wait_for("Single Port Scan selected", lambda: tabs[2].getState().contains(pyatspi.STATE_SELECTED), 5)
    check_unnamed("main window, Single Port Scan page", main_window)
    press(tabs[3])
    wait_for("Service Scan selected", lambda: tabs[3].getState().contains(pyatspi.STATE_SELECTED), 5)
    check_unnamed("main window, Service Scan page", main_window)
    press(tabs[0])

    # The options dialog is modal: it is opened with Enter on the host,
    # chosen as the operator would, with a click on its row.
    tree = named(main_window, pyatspi.ROLE_TREE, "Hosts") or named(main_window, pyatspi.ROLE_TREE_TABLE, "Hosts")
    if tree is not None:
        click_row(tree, "127.0.0.1")
        key("Return")
        dialog = wait_for("the host options dialog", lambda: dialog_window(app), 10)
        check_unnamed("host options dialog", dialog)
        for caption in ("OK", "Exit"):
            b = named(dialog, pyatspi.ROLE_PUSH_BUTTON, caption)
            if b is None or "Press" not in action_names(b):
                fail("options dialog: no push button %r with a press action" % caption)
        press(named(dialog, pyatspi.ROLE_PUSH_BUTTON, "Exit"))
        wait_for("the options dialog to close", lambda: dialog_window(app) is None, 10)
        print("ok: Enter on the host opened its options, Exit's press action closed them", flush=True)

    # The History view of the host, from the View menu.
    item = named(main_window, pyatspi.ROLE_MENU_ITEM, "History", walk_all)
    if item is None:
        fail("no menu item 'History'")
    else:
        press_any(item)
        history = wait_for("the History view", lambda: window_named(app, "History"), 10)
        check_unnamed("History view", history)
        chart = [a for a, _ in walk(history) if a.getRole() == pyatspi.ROLE_CHART]
        if not chart or "availability" not in chart[0].description.lower():
            fail("the chart's description is no summary: %r" % (chart[0].description if chart else None))

    # Network Statistics, from its menu item.
    item = named(main_window, pyatspi.ROLE_MENU_ITEM, "Network Statistics", walk_all)
    if item is None:
        fail("no menu item 'Network Statistics'")
    else:
        press_any(item)
        sheets = wait_for("the Network Statistics window", lambda: window_named(app, "Network Statistics"), 10)
        check_unnamed("Network Statistics", sheets)
        for caption in ("Tcp NetStat", "Udp NetStat"):
            if named(sheets, pyatspi.ROLE_PAGE_TAB, caption) is None:
                fail("Network Statistics: no page tab %r" % caption)


def click_row(tree, text):
    for a, _ in walk_all(tree):
        if a.name == text:
            e = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, "b1c")
            time.sleep(0.5)
            return
    fail("no row %r in the tree" % text)


def dialog_window(app):
    for w in top_windows(app):
        if showing(w) and w.getRole() == pyatspi.ROLE_DIALOG:
            return w
    return None


def walk_all(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child, ""
        yield from walk_all(child)


def press_any(acc):
    act = acc.queryAction()
    act.doAction(0)


if __name__ == "__main__":
    sys.exit(main())
