"""Driving a running Qt program over AT-SPI, as a screen reader does: finding it on the
accessibility bus, the objects on screen, and pressing buttons through their actions.
Shared by the accessibility walk (tests/app) and the screenshot script."""
import sys
import time

import pyatspi

# Their items are cells and menu entries, not controls; a long call list would also make
# a walk read thousands of cells over the bus.
LEAVES = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST,
          pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU}
WAIT = 20.0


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
    """Every object on screen under root, each with the names of its ancestors."""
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


def everything(root):
    """Every object under root, on screen or not."""
    out = [root]
    if root.getRole() not in LEAVES:
        for child in children(root):
            out += everything(child)
    return out


def find_app(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def wait_for(what, test, wait=WAIT):
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        found = test()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f'FAIL: {what} did not appear within {wait:.0f} s')


def on_screen(root, role, name):
    for obj, _ in showing(root):
        if obj.getRole() == role and obj.name == name:
            return obj
    return None


def window(app, role, name=None):
    """The app's top-level window of that role (and name) that is on screen."""
    for w in children(app):
        if w.getRole() == role and (name is None or w.name == name) and state(w, pyatspi.STATE_SHOWING):
            return w
    return None


def buttons(root, name):
    """The enabled buttons on screen that a screen reader announces as `name`, or whose
    hint is `name`, in the order of the tree."""
    return [obj for obj, _ in showing(root)
            if obj.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
            and name in (obj.name, obj.description) and state(obj, pyatspi.STATE_SENSITIVE)]


def do_press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((i for i, n in enumerate(names) if n.lower() in ('press', 'click')), 0)
    action.doAction(index)


def press(root, name, which=0):
    """Presses the `which`-th such button, through its press action."""
    found = wait_for(f'an enabled button "{name}"', lambda: buttons(root, name)[which:])
    do_press(found[0])
