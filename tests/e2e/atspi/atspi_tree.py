#!/usr/bin/env python3
"""Prints the accessibility tree of one program as a screen reader sees it over AT-SPI.

Usage: atspi_tree.py PID
One line per object, tab-separated: depth, role, name, description, states (comma-separated),
and the names of the objects it is labelled by ("|"-separated), as a screen reader reads them.
Only the program's top-level windows that are showing, and their children, are printed.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def states_of(obj):
    states = obj.get_state_set()
    names = []
    for state in (Atspi.StateType.SHOWING, Atspi.StateType.VISIBLE, Atspi.StateType.FOCUSABLE,
                  Atspi.StateType.FOCUSED, Atspi.StateType.ACTIVE):
        if states.contains(state):
            names.append(state.value_nick)
    return ",".join(names)


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ").replace("\r", " ")


def labels_of(obj):
    names = []
    for relation in obj.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                names.append(clean(relation.get_target(i).get_name()))
    return "|".join(names)


def walk(obj, depth, out):
    try:
        out.append("\t".join([str(depth), obj.get_role_name(), clean(obj.get_name()),
                              clean(obj.get_description()), states_of(obj), labels_of(obj)]))
        for i in range(obj.get_child_count()):
            child = obj.get_child_at_index(i)
            if child is not None:
                walk(child, depth + 1, out)
    except gi.repository.GLib.Error as error:
        out.append(f"{depth}\terror\t{clean(str(error))}\t\t")


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_process_id() != pid:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_state_set().contains(Atspi.StateType.SHOWING):
                walk(window, 0, out)
    print("\n".join(out))


main()
