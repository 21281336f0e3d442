// What gnome-shell knows of the windows and its own state, for the
// harness: the window manager's record of every window (place, size,
// focus, the parent a dialog belongs to, whether it may be maximised),
// the pointer and the overview, as JSON on the session bus; and the
// clipboard, which on Wayland only the compositor may read unfocused. gnome.py
// wraps this in the extension format of the running gnome-shell and
// enables it in the session's settings. Nothing here changes a window.
const HARNESS_XML = `<node>
  <interface name="io.github.biorhythm.Harness">
    <method name="State"><arg type="s" direction="out" name="json"/></method>
    <method name="Clipboard"><arg type="s" direction="out" name="text"/></method>
    <method name="SetClipboard"><arg type="s" direction="in" name="text"/></method>
  </interface>
</node>`;

function windowRecord(window) {
    const frame = window.get_frame_rect();
    const parent = window.get_transient_for();
    return {
        id: String(window.get_id()),
        pid: window.get_pid(),
        title: window.get_title(),
        x: frame.x, y: frame.y, width: frame.width, height: frame.height,
        focus: window.has_focus(),
        can_maximize: window.can_maximize(),
        maximized: window.get_maximized() !== 0,
        parent: parent ? String(parent.get_id()) : null,
        type: window.get_window_type(),
        hidden: window.is_hidden(),
    };
}

function harnessState() {
    const [x, y] = global.get_pointer();
    return JSON.stringify({
        starting: Main.layoutManager._startingUp,
        overview: Main.overview.visible,
        pointer: [x, y],
        screen: global.display.get_size(),
        windows: global.get_window_actors().map(actor => windowRecord(actor.meta_window)),
    });
}

class HarnessService {
    enable() {
        const clipboard = St.Clipboard.get_default();
        this._object = Gio.DBusExportedObject.wrapJSObject(HARNESS_XML, {
            State: harnessState,
            ClipboardAsync(params, invocation) {
                clipboard.get_text(St.ClipboardType.CLIPBOARD,
                    (_, text) => invocation.return_value(new GLib.Variant('(s)', [text ?? ''])));
            },
            SetClipboard(text) {
                clipboard.set_text(St.ClipboardType.CLIPBOARD, text);
            },
        });
        this._object.export(Gio.DBus.session, '/io/github/biorhythm/Harness');
    }

    disable() {
        this._object.unexport();
        this._object = null;
    }
}
