// Runs before the game's main: restores the saves from IndexedDB into /persistent, fetches the
// content the game reads (the bundles and the manifest of the "WebGL" platform, and the font) into
// /StreamingAssets, and connects what the page hears to the game. Page scripts and tests read
// window.quelt: the game's events in order, the first start-window frame's time, save syncs.
var quelt = (typeof window !== 'undefined' && window.quelt) || {};
if (typeof window !== 'undefined') window.quelt = quelt;
quelt.events = quelt.events || [];
quelt.listeners = quelt.listeners || [];
quelt.syncs = 0;          // finished IndexedDB writes
quelt.syncRequests = 0;   // saves that asked for one
quelt.syncedUpTo = 0;     // the requests the last finished one took in
quelt.syncErrors = 0;
quelt.lastSyncAt = 0;    // performance.now() when the last one finished
quelt.syncing = false;
quelt.syncAgain = false;

var QUELT_FILES = ['AssetBundles/WebGL/gamedatas.quelt3d', 'AssetBundles/WebGL/textures.quelt3d',
                   'AssetBundles/WebGL/prefabs.quelt3d', 'AssetBundles/WebGL/sounds.quelt3d',
                   'AssetBundles/WebGL/others.quelt3d', 'AssetBundles/WebGL/WebGL',
                   'Fonts/QueltCJK.otf'];

Module.queltEvent = function (line) {
  var e;
  try { e = JSON.parse(line); } catch (err) { return; }
  e.time = performance.now();
  e.gameTime = Module._quelt_web_time ? Module._quelt_web_time() : 0;
  quelt.events.push(e);
  quelt.listeners.forEach(function (fn) { fn(e); });
};

Module.queltFirstFrame = function () {
  quelt.firstFrameAt = performance.now();
  Module.queltEvent(JSON.stringify({event: 'first_frame', ms: quelt.firstFrameAt}));
};

// After every save: IndexedDB gets the memory file system's state in one transaction, so a closed
// tab keeps the old file or the new one. Saves that land while a sync runs are taken by one more.
Module.queltSyncSaves = function () {
  quelt.syncRequests++;
  if (quelt.syncing) { quelt.syncAgain = true; return; }
  quelt.syncing = true;
  var taking = quelt.syncRequests;
  FS.syncfs(false, function (err) {
    quelt.syncing = false;
    if (err) { quelt.syncErrors++; console.warn('quelt: saving to IndexedDB failed: ' + err); }
    else { quelt.syncs++; quelt.lastSyncAt = performance.now(); quelt.syncedUpTo = taking; }
    if (quelt.syncAgain) { quelt.syncAgain = false; quelt.syncRequests--; Module.queltSyncSaves(); }
  });
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (typeof ENVIRONMENT_IS_PTHREAD !== 'undefined' && ENVIRONMENT_IS_PTHREAD) return;
  FS.mkdir('/persistent');
  FS.mount(IDBFS, {}, '/persistent');
  addRunDependency('quelt-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('quelt: the saves could not be read from IndexedDB: ' + err);
    removeRunDependency('quelt-saves');
  });
  var base = Module.queltAssetsUrl || 'StreamingAssets/';
  QUELT_FILES.forEach(function (name) {
    var dep = 'quelt-' + name;
    addRunDependency(dep);
    fetch(base + name).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (buf) {
      var path = '/StreamingAssets/' + name;
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(buf));
    }).catch(function (err) {
      // The game names what is missing on its own screen; the page only says which fetch failed.
      console.error('quelt: cannot fetch ' + name + ': ' + err);
    }).finally(function () { removeRunDependency(dep); });
  });
});
