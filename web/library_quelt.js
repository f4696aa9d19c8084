// Browser services the engine and the host call from C++.
mergeInto(LibraryManager.library, {
  // Any thread (the save writer has its own): the sync itself runs on the page's thread.
  quelt_web_saved__proxy: 'async',
  // SDL's own JavaScript calls these (its emscripten port names them the same way).
  quelt_web_saved__deps: ['$autoResumeAudioContext', '$dynCall'],
  quelt_web_saved: function () {
    if (Module.queltSyncSaves) Module.queltSyncSaves();
  },
  quelt_web_vibrate__proxy: 'async',
  quelt_web_vibrate: function (ms) {
    if (navigator.vibrate) navigator.vibrate(ms);
  },
  // navigator.share with the picture when the browser takes files, without it when not, and
  // nothing where there is no share sheet (most desktops).
  quelt_web_share__proxy: 'async',
  quelt_web_share: function (title, text, path) {
    var t = UTF8ToString(title), x = UTF8ToString(text), p = UTF8ToString(path);
    if (!navigator.share) return;
    var data = {title: t, text: x};
    try {
      var bytes = FS.readFile(p);
      var name = p.substring(p.lastIndexOf('/') + 1) || 'quelt.png';
      var file = new File([bytes], name, {type: /\.jpe?g$/i.test(name) ? 'image/jpeg' : 'image/png'});
      if (navigator.canShare && navigator.canShare({files: [file]})) data.files = [file];
    } catch (e) {}
    navigator.share(data).catch(function (e) { console.log('quelt: share: ' + e); });
  },
});
