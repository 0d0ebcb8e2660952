// Marrowby's GNOME Shell extension, for GNOME Shell 45 and later (which load extensions as
// modules; the copy one folder up serves GNOME Shell 43 and 44).
//
// GNOME Shell tells applications nothing about other applications' windows, so Marrowby cannot
// see which window is in front on a GNOME Wayland session. This extension answers exactly that
// one question on the session bus: the focused window's application identity, title and
// process. It announces a change with a signal that carries nothing, and gives the window only
// to a caller running as the session's own user.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const BUS_NAME = 'dev.tamberwick.marrowby.FocusedWindow';
const OBJECT_PATH = '/dev/tamberwick/marrowby/FocusedWindow';
const INTERFACE_XML = `
<node>
  <interface name="dev.tamberwick.marrowby.FocusedWindow">
    <method name="GetFocusedWindow">
      <arg type="b" name="focused" direction="out"/>
      <arg type="b" name="wayland" direction="out"/>
      <arg type="s" name="wmClass" direction="out"/>
      <arg type="s" name="wmClassInstance" direction="out"/>
      <arg type="s" name="gtkApplicationId" direction="out"/>
      <arg type="s" name="title" direction="out"/>
      <arg type="u" name="processId" direction="out"/>
    </method>
    <signal name="FocusedWindowChanged"/>
  </interface>
</node>`;

function text(value) {
    return value === null || value === undefined ? '' : String(value);
}

class FocusedWindowService {
    enable() {
        this._uid = new Gio.Credentials().get_unix_user();
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._window = null;
        this._titleId = 0;
        this._focusId = global.display.connect('notify::focus-window',
            () => this._focusChanged());
        this._focusChanged();
    }

    disable() {
        global.display.disconnect(this._focusId);
        this._watch(null);
        Gio.bus_unown_name(this._nameId);
        this._exported.unexport();
        this._exported = null;
    }

    _watch(window) {
        if (this._window === window)
            return;
        if (this._window && this._titleId) {
            try {
                this._window.disconnect(this._titleId);
            } catch (e) {
                // The window is already gone; so is its handler.
            }
        }
        this._window = window;
        this._titleId = window ? window.connect('notify::title', () => this._announce()) : 0;
    }

    _focusChanged() {
        this._watch(global.display.focus_window);
        this._announce();
    }

    _announce() {
        if (this._exported)
            this._exported.emit_signal('FocusedWindowChanged', null);
    }

    _describe() {
        const window = global.display.focus_window;
        if (!window)
            return [false, false, '', '', '', '', 0];
        return [
            true,
            window.get_client_type() === Meta.WindowClientType.WAYLAND,
            text(window.get_wm_class()),
            text(window.get_wm_class_instance()),
            text(window.get_gtk_application_id()),
            text(window.get_title()),
            Math.max(0, window.get_pid()),
        ];
    }

    GetFocusedWindowAsync(parameters, invocation) {
        // The session bus admits other users' programs where its policy allows them: answer
        // only a caller that runs as this session's user.
        const connection = invocation.get_connection();
        connection.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixUser', new GLib.Variant('(s)', [invocation.get_sender()]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, 1000, null,
            (source, result) => {
                let uid = -1;
                try {
                    [uid] = source.call_finish(result).deepUnpack();
                } catch (e) {
                    uid = -1;
                }
                if (uid !== this._uid) {
                    invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                        'Only the session\'s own user may ask for the focused window');
                    return;
                }
                invocation.return_value(new GLib.Variant('(bbssssu)', this._describe()));
            });
    }
}

export default class MarrowbyExtension extends Extension {
    enable() {
        this._service = new FocusedWindowService();
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}
