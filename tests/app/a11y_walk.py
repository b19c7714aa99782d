#!/usr/bin/python3
"""Walks the running client's accessibility tree over AT-SPI, as a screen reader does,
and reports every control a screen reader could not name: a push or toggle button, check
box, radio button or text field without an accessible name. Pages and dialogs are reached
by pressing the window's own buttons through their accessible actions.

Usage: a11y_walk.py PID
Exit status 0: every page was reached and every control on it is named.
"""
import sys
import time

import pyatspi

CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
}
# Their items are cells and menu entries, not controls; a long call list would also make
# the walk read thousands of cells over the bus.
LEAVES = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST,
          pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU}

# How each page is reached from the one before, and what shows that it is on screen:
# (page, button pressed, (role, name) of an object that only that page shows).
ROUTE = [
    ('Híváslista', None, (pyatspi.ROLE_PUSH_BUTTON, 'Export to XLS')),
    ('Nem fogadott hívások', 'Nem fogadott', (pyatspi.ROLE_LABEL, 'Nem fogadott hívások')),
    ('Híváslista (vissza)', 'Vissza', (pyatspi.ROLE_PUSH_BUTTON, 'Export to XLS')),
    ('Statisztika', 'Statisztika', (pyatspi.ROLE_PUSH_BUTTON, 'Kép mentése')),
    ('Beállítás', 'Beállítás', (pyatspi.ROLE_LABEL, 'Rendszerfájlok elérési útvonali')),
    ('Mappák', 'Mappák', (pyatspi.ROLE_PANEL, 'Rendszerkönyvtárak')),
    ('Rendszer', 'Rendszer', (pyatspi.ROLE_PANEL, 'TCP kapcsolat tulajdonságai')),
    ('Telefonkönyv', 'Telefonkönyv', (pyatspi.ROLE_LABEL, 'Telefonkönyv')),
    ('Távvezérlés', 'Távvezérlés', (pyatspi.ROLE_PANEL, 'Válasszon üzemmódot')),
    ('Híváslista panel', 'Híváslista', (pyatspi.ROLE_PUSH_BUTTON, 'Export to XLS')),
]
# Then the dialogs: (dialog title, buttons pressed on the way, button that opens it,
# button that closes it). Logging in is offered only once the connection is closed.
DIALOGS = [
    ('Hívás keresése', [], 'Keresés', 'Mégsem'),
    ('Bejelentkezés', ['Beállítás', 'Rendszer', 'Kapcsolat bontása'], 'Bejelentkezés', 'Mégsem'),
]
WAIT = 15.0


def state(obj, which):
    try:
        return obj.getState().contains(which)
    except Exception:
        return False


def children(obj):
    try:
        return [c for c in obj if c is not None]
    except Exception:
        return []


def showing(root):
    """Every object on screen under root, with the names of its ancestors."""
    out = []

    def walk(obj, path):
        if not state(obj, pyatspi.STATE_SHOWING):
            return
        out.append((obj, path))
        if obj.getRole() in LEAVES:
            return
        step = f'{obj.getRoleName()} "{obj.name}"' if obj.name else obj.getRoleName()
        for child in children(obj):
            walk(child, path + [step])

    walk(root, [])
    return out


def find_app(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def wait_for(what, test):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        found = test()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f'FAIL: {what} did not appear within {WAIT:.0f} s')


def on_screen(app, role, name):
    for obj, _ in showing(app):
        if obj.getRole() == role and obj.name == name:
            return obj
    return None


def press(app, name):
    """Presses the button on screen that a screen reader announces as `name` (or whose
    hint is `name`), through its first action, as a screen reader's user would."""
    def enabled_button():
        for obj, _ in showing(app):
            if (obj.getRole() == pyatspi.ROLE_PUSH_BUTTON and name in (obj.name, obj.description)
                    and state(obj, pyatspi.STATE_SENSITIVE)):
                return obj
        return None

    button = wait_for(f'an enabled button "{name}"', enabled_button)
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((i for i, n in enumerate(names) if n.lower() in ('press', 'click')), 0)
    action.doAction(index)


def unnamed(root, where):
    found = []
    for obj, path in showing(root):
        if obj.getRole() in CONTROLS and not obj.name.strip():
            found.append(f'{where}: unnamed {obj.getRoleName()} under {" > ".join(path[-3:])}')
    return found


def main():
    pid = int(sys.argv[1])
    app = wait_for('the client on the accessibility bus', lambda: find_app(pid))
    frame = wait_for('the main window', lambda: next(
        (w for w in children(app) if w.getRole() == pyatspi.ROLE_FRAME and state(w, pyatspi.STATE_SHOWING)), None))
    # The device page's button is enabled by the access rights the login brings.
    wait_for('the login (button "Távvezérlés" enabled)', lambda: any(
        o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == 'Távvezérlés' and state(o, pyatspi.STATE_SENSITIVE)
        for o, _ in everything(frame)))

    failures = []
    visited = 0
    for page, button, (role, name) in ROUTE:
        if button:
            press(frame, button)
        wait_for(f'page "{page}" (showing "{name}")', lambda: on_screen(frame, role, name))
        time.sleep(0.3)  # let the page finish laying out
        failures += unnamed(frame, page)
        visited += 1
    for title, way, opener, closer in DIALOGS:
        for button in way:
            press(frame, button)
            time.sleep(0.3)
        press(frame, opener)
        dialog = wait_for(f'dialog "{title}"', lambda: next(
            (w for w in children(app) if w.getRole() == pyatspi.ROLE_DIALOG and w.name == title
             and state(w, pyatspi.STATE_SHOWING)), None))
        time.sleep(0.3)
        failures += unnamed(dialog, f'dialog {title}')
        press(dialog, closer)
        wait_for(f'dialog "{title}" to close', lambda: not state(dialog, pyatspi.STATE_SHOWING))
        visited += 1

    for line in failures:
        print('FAIL:', line)
    print(f'{visited} pages and dialogs walked, {len(failures)} unnamed controls')
    return 1 if failures else 0


def everything(root):
    """Every object under root, on screen or not (the navigation panel's hidden half too)."""
    out = []

    def walk(obj, path):
        out.append((obj, path))
        if obj.getRole() in LEAVES:
            return
        for child in children(obj):
            walk(child, path)

    walk(root, [])
    return out


if __name__ == '__main__':
    sys.exit(main())
