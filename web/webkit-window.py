#!/usr/bin/python3
# A bare WebKitGTK browser for WebKitWebDriver (web/webkit_test.js): each
# page in a window of its own, with no toolbar, so that the window can be as
# narrow as a phone (MiniBrowser keeps its at 447 px or more). The driver
# starts it with --automation.
import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gtk, WebKit2  # noqa: E402

context = WebKit2.WebContext.get_default()
context.set_automation_allowed(True)
windows = []


def create_view(session):
    view = WebKit2.WebView(web_context=context, is_controlled_by_automation=True)
    window = Gtk.Window()
    window.set_default_size(390, 844)
    window.add(view)
    window.connect('destroy', lambda w: Gtk.main_quit())
    window.show_all()
    windows.append(window)
    return view


def started(context, session):
    info = WebKit2.ApplicationInfo()
    info.set_name('fluid-webkit-window')
    info.set_version(1, 0, 0)
    session.set_application_info(info)
    session.connect('create-web-view', create_view)


context.connect('automation-started', started)
Gtk.main()
