#!/usr/bin/env python3
"""Prints the accessibility events of one program that a screen reader follows, as they come.

Usage: atspi_events.py PID
One line per event, tab-separated: event type, the source's role, the source's name.
A line "listening" comes first, once the listeners are in place.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

EVENTS = ["object:property-change:accessible-name", "object:property-change:accessible-value",
          "object:text-changed:insert", "object:announcement", "object:state-changed:showing"]


def main():
    pid = int(sys.argv[1])

    def on_event(event):
        try:
            source = event.source
            if source.get_process_id() != pid:
                return
            text = event.any_data if isinstance(event.any_data, str) else source.get_name()
            line = "\t".join([event.type, source.get_role_name(),
                              (text or "").replace("\t", " ").replace("\n", " ")])
            print(line, flush=True)
        except gi.repository.GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    for name in EVENTS:
        listener.register(name)
    print("listening", flush=True)
    Atspi.event_main()


main()
