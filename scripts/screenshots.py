#!/usr/bin/python3
"""Drives the running client to its pages and dialogs over AT-SPI (as a screen reader
would press its buttons; xdotool for the keys a user types) and writes a PNG of the
program's windows for each. Run by scripts/screenshots.sh inside its virtual session.

Usage: screenshots.py PID OUTDIR PLAN [SUFFIX]
PLAN: "pages" (every page and the main dialogs), "offline" (no server: the connection
      error and the list read from the recorder's folders), "notice" (the incoming-call notice),
      "scaled" (a few pages, for the 200 % pictures).
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_drive import (buttons, children, do_press, everything, find_app, on_screen, press, showing, state,
                         wait_for, window)  # noqa: E402

MAIN = 'Drevan Call Recorder Client'


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def windows_on_screen():
    """Geometry (x, y, w, h) of every viewable top-level window: window-manager frames,
    dialogs and popup menus alike."""
    found = []
    for line in run('xwininfo', '-root', '-children').splitlines():
        m = re.match(r'\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)$', line)
        if not m:
            continue
        wid, w, h = m.group(1), int(m.group(2)), int(m.group(3))
        x, y = int(m.group(6)), int(m.group(7))
        if w < 40 or h < 20:
            continue
        if 'IsViewable' not in run('xwininfo', '-id', wid):
            continue
        found.append((x, y, w, h))
    return found


def shot(outdir, name):
    """The program's windows, cut out of the screen with a small margin, made small."""
    time.sleep(0.8)  # the last paint
    screen = [int(v) for v in run('xdpyinfo').split('dimensions:')[1].split()[0].split('x')]
    boxes = windows_on_screen()
    left = max(0, min(x for x, _, _, _ in boxes) - 4)
    top = max(0, min(y for _, y, _, _ in boxes) - 4)
    right = min(screen[0], max(x + w for x, _, w, _ in boxes) + 4)
    bottom = min(screen[1], max(y + h for _, y, _, h in boxes) + 4)
    path = os.path.join(outdir, name + '.png')
    subprocess.run(['import', '-display', os.environ['DISPLAY'], '-window', 'root',
                    '-crop', f'{right - left}x{bottom - top}+{left}+{top}', '+repage', path], check=True)
    subprocess.run(['pngquant', '--force', '--skip-if-larger', '--strip', '--ext', '.png', '256', path])
    print(f'  {path} ({os.path.getsize(path) // 1024} KiB)')


def key(*names):
    subprocess.run(['xdotool', 'key', '--clearmodifiers', *names], check=True)


def page(frame, button, role, marker, which=0):
    if button:
        press(frame, button, which)
    wait_for(f'"{marker}"', lambda: on_screen(frame, role, marker))


def click_first_row(frame):
    """A click on the call list's first row, as a user selects a call: the player then
    shows its waveform."""
    table = next(o for o, _ in showing(frame) if o.getRole() == pyatspi.ROLE_TABLE)
    x, y, _, _ = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    row = next(o for o in children(table) if o.getRole() == pyatspi.ROLE_TABLE_CELL)
    _, _, _, h = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # Qt reports places in device-independent pixels; the X server counts physical ones.
    scale = float(os.environ.get('QT_SCALE_FACTOR', '1'))
    px, py = int((x + 120) * scale), int((y + h + h // 2) * scale)
    subprocess.run(['xdotool', 'mousemove', str(px), str(py), 'click', '1'], check=True)
    subprocess.run(['xdotool', 'mousemove', '0', '0'], check=True)  # no hover, no tooltip
    time.sleep(1.0)  # the envelope is computed off the window's thread


def pages(app, frame, out, suffix):
    page(frame, None, pyatspi.ROLE_PUSH_BUTTON, 'Export to XLS')
    click_first_row(frame)
    shot(out, 'calllist' + suffix)

    # The date-range filter: its button (named by its hint and choice) opens its panel, a
    # window named by the same hint, closed with its own "Bezár".
    press(frame, 'Szűrés dátumtartományra: Mind')
    dates = wait_for('the date-range panel', lambda: window(app, pyatspi.ROLE_DIALOG, 'Szűrés dátumtartományra'))
    shot(out, 'filter-dates' + suffix)
    press(dates, 'Bezár')
    wait_for('the date-range panel to close', lambda: not state(dates, pyatspi.STATE_SHOWING))

    page(frame, 'Nem fogadott', pyatspi.ROLE_LABEL, 'Nem fogadott hívások')
    shot(out, 'lostcalls' + suffix)
    page(frame, 'Vissza', pyatspi.ROLE_PUSH_BUTTON, 'Export to XLS')
    page(frame, 'Statisztika', pyatspi.ROLE_PUSH_BUTTON, 'Kép mentése')
    shot(out, 'statistics' + suffix)
    page(frame, 'Beállítás', pyatspi.ROLE_LABEL, 'Rendszerfájlok elérési útvonali')
    shot(out, 'info' + suffix)
    page(frame, 'Mappák', pyatspi.ROLE_PANEL, 'Rendszerkönyvtárak')
    shot(out, 'folders' + suffix)
    page(frame, 'Rendszer', pyatspi.ROLE_PANEL, 'TCP kapcsolat tulajdonságai')
    shot(out, 'system' + suffix)
    page(frame, 'Telefonkönyv', pyatspi.ROLE_LABEL, 'Telefonkönyv')
    shot(out, 'phonebook' + suffix)
    page(frame, 'Távvezérlés', pyatspi.ROLE_PANEL, 'Válasszon üzemmódot')
    shot(out, 'device' + suffix)

    page(frame, 'Híváslista', pyatspi.ROLE_PUSH_BUTTON, 'Export to XLS')
    press(frame, 'Keresés')
    dialog = wait_for('the search dialog', lambda: window(app, pyatspi.ROLE_DIALOG, 'Hívás keresése'))
    shot(out, 'search' + suffix)
    press(dialog, 'Mégsem')
    wait_for('the search dialog to close', lambda: not state(dialog, pyatspi.STATE_SHOWING))

    # The export's save dialog, then the question about the file the script put there.
    press(frame, 'Export to XLS')
    wait_for('the save dialog', lambda: window(app, pyatspi.ROLE_DIALOG))
    time.sleep(1.0)
    shot(out, 'export-save' + suffix)
    key('Return')
    question = wait_for('the overwrite question', lambda: window(app, pyatspi.ROLE_DIALOG, 'Megerősítés')
                        or window(app, pyatspi.ROLE_ALERT, 'Megerősítés'))
    shot(out, 'export-overwrite' + suffix)
    no = [b for b in everything(question) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON
          and b.name in ('No', '&No', 'Nem')]
    if no:
        do_press(no[0])
    else:
        key('Escape')
    wait_for('the question to close', lambda: not state(question, pyatspi.STATE_SHOWING))

    # Logging in is offered once the connection is closed; the window then works off-line.
    page(frame, 'Beállítás', pyatspi.ROLE_LABEL, 'Rendszerfájlok elérési útvonali')
    page(frame, 'Rendszer', pyatspi.ROLE_PANEL, 'TCP kapcsolat tulajdonságai')
    press(frame, 'Kapcsolat bontása')
    wait_for('the login button', lambda: buttons(frame, 'Bejelentkezés'))
    press(frame, 'Bejelentkezés')
    dialog = wait_for('the login dialog', lambda: window(app, pyatspi.ROLE_DIALOG, 'Bejelentkezés'))
    shot(out, 'login' + suffix)
    press(dialog, 'Mégsem')
    wait_for('the login dialog to close', lambda: not state(dialog, pyatspi.STATE_SHOWING))


def offline(app, frame, out, suffix):
    # No server answers: the connection error, then the list from the recorder's folders.
    wait_for('the connection error', lambda: window(app, pyatspi.ROLE_DIALOG, 'Kapcsolódási hiba'), 30)
    shot(out, 'connect-error' + suffix)
    wait_for('off-line work', lambda: frame.name.endswith('OffLine') and any(
        o.getRole() == pyatspi.ROLE_LABEL and o.name.startswith('Listázott rekordok: ') and o.name != 'Listázott rekordok: 0'
        for o in everything(frame)), 30)
    shot(out, 'offline' + suffix)


def notice(app, frame, out, suffix):
    wait_for('the incoming-call notice', lambda: window(app, pyatspi.ROLE_DIALOG, 'Új hívás érkezett'), 60)
    shot(out, 'notice' + suffix)


def scaled(app, frame, out, suffix):
    page(frame, None, pyatspi.ROLE_PUSH_BUTTON, 'Export to XLS')
    click_first_row(frame)
    shot(out, 'calllist' + suffix)
    page(frame, 'Statisztika', pyatspi.ROLE_PUSH_BUTTON, 'Kép mentése')
    shot(out, 'statistics' + suffix)
    page(frame, 'Beállítás', pyatspi.ROLE_LABEL, 'Rendszerfájlok elérési útvonali')
    page(frame, 'Mappák', pyatspi.ROLE_PANEL, 'Rendszerkönyvtárak')
    shot(out, 'folders' + suffix)
    page(frame, 'Távvezérlés', pyatspi.ROLE_PANEL, 'Válasszon üzemmódot')
    shot(out, 'device' + suffix)


def main():
    pid, out, plan = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    suffix = sys.argv[4] if len(sys.argv) > 4 else ''
    app = wait_for('the client on the accessibility bus', lambda: find_app(pid))
    frame = wait_for('the main window', lambda: window(app, pyatspi.ROLE_FRAME))
    if plan != 'offline':
        # Logged in: the device page's button is enabled by the access rights.
        wait_for('the login', lambda: any(
            o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == 'Távvezérlés' and state(o, pyatspi.STATE_SENSITIVE)
            for o in everything(frame)))
        time.sleep(1.0)
    {'pages': pages, 'offline': offline, 'notice': notice, 'scaled': scaled}[plan](app, frame, out, suffix)
    return 0


if __name__ == '__main__':
    sys.exit(main())
