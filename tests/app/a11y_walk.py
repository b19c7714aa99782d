#!/usr/bin/python3
"""Walks the running client's accessibility tree over AT-SPI, as a screen reader does,
and reports every control a screen reader could not name: a push or toggle button, check
box, radio button or text field without an accessible name. Pages and dialogs are reached
by pressing the window's own buttons through their accessible actions.

Usage: a11y_walk.py PID
Exit status 0: every page was reached and every control on it is named.
"""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
from atspi_drive import everything, find_app, on_screen, press, showing, state, wait_for, window  # noqa: E402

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
# Then the dialogs: (dialog title, buttons pressed on the way, button that opens it (by
# its name or hint), button that closes it, controls it must hold by role and name).
# Logging in is offered only once the connection is closed.
DIALOGS = [
    ('Szűrés dátumtartományra', [], 'Szűrés dátumtartományra', 'Bezár',
     [(pyatspi.ROLE_SPIN_BUTTON, 'Kezdö dátum'), (pyatspi.ROLE_SPIN_BUTTON, 'Záró dátum'),
      (pyatspi.ROLE_PUSH_BUTTON, 'Bezár'), (pyatspi.ROLE_PUSH_BUTTON, 'Beállít')]),
    ('Hívás keresése', [], 'Keresés', 'Mégsem', [(pyatspi.ROLE_PUSH_BUTTON, 'Keres')]),
    ('Bejelentkezés', ['Beállítás', 'Rendszer', 'Kapcsolat bontása'], 'Bejelentkezés', 'Mégsem',
     [(pyatspi.ROLE_CHECK_BOX, 'Automatikus bejelentkezés')]),
]


def unnamed(root, where):
    found = []
    for obj, path in showing(root):
        if obj.getRole() in CONTROLS and not obj.name.strip():
            found.append(f'{where}: unnamed {obj.getRoleName()} under {" > ".join(path[-3:])}')
    return found


def main():
    pid = int(sys.argv[1])
    app = wait_for('the client on the accessibility bus', lambda: find_app(pid))
    frame = wait_for('the main window', lambda: window(app, pyatspi.ROLE_FRAME))
    # The device page's button is enabled by the access rights the login brings.
    wait_for('the login (button "Távvezérlés" enabled)', lambda: any(
        o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == 'Távvezérlés' and state(o, pyatspi.STATE_SENSITIVE)
        for o in everything(frame)))

    failures = []
    visited = 0
    for page, button, (role, name) in ROUTE:
        if button:
            press(frame, button)
        wait_for(f'page "{page}" (showing "{name}")', lambda: on_screen(frame, role, name))
        time.sleep(0.3)  # let the page finish laying out
        failures += unnamed(frame, page)
        visited += 1
    for title, way, opener, closer, holds in DIALOGS:
        for button in way:
            press(frame, button)
            time.sleep(0.3)
        press(frame, opener)
        dialog = wait_for(f'dialog "{title}"', lambda: window(app, pyatspi.ROLE_DIALOG, title))
        time.sleep(0.3)
        failures += unnamed(dialog, f'dialog {title}')
        for role, name in holds:
            if not on_screen(dialog, role, name):
                failures.append(f'dialog {title}: no {role} named "{name}"')
        press(dialog, closer)
        wait_for(f'dialog "{title}" to close', lambda: not state(dialog, pyatspi.STATE_SHOWING))
        visited += 1

    for line in failures:
        print('FAIL:', line)
    print(f'{visited} pages and dialogs walked, {len(failures)} unnamed controls')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
