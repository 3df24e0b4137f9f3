// The page around the engine: finds the demo (the built-in sample, ?demo=URL, or what is
// dropped on the page), offers the setup choices, starts the engine on a click (browsers allow
// sound only after one), and runs the test mode ?frame=T that draws one frame as a PNG.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const el = (id) => document.getElementById(id);
  const SAMPLE_DIR = '/sample';
  const FRAME_PATH = '/frame.png';
  // A zip's end record lies within its last 64 KiB of comment plus the record itself.
  const ZIP_TAIL_BYTES = 65557;

  const engineLog = [];  // the engine's stderr lines, shown when something fails
  let demoDir = SAMPLE_DIR;
  let demoCount = 0;
  let runtimeReady = false;
  let demoPending = false;  // a demo is still being fetched or read
  let demoBroken = false;   // the demo asked for could not be used: nothing to start
  let playing = false;
  let startedAt = 0;

  function setStatus(text) { el('status').textContent = text; }

  function showMessage(title, text, withLog) {
    el('setup').hidden = true;
    el('message').hidden = false;
    el('message-title').textContent = title;
    el('message-text').textContent = text;
    el('message-log').textContent = withLog ? engineLog.slice(-40).join('\n') : '';
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  function isZip(bytes) {
    if (bytes.length < 22) return false;
    if (bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04) return true;
    // An empty package is its end record alone; a package may also follow other bytes.
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - ZIP_TAIL_BYTES); --i) {
      if (bytes[i] === 0x50 && bytes[i + 1] === 0x4b && bytes[i + 2] === 0x05 && bytes[i + 3] === 0x06) return true;
    }
    return false;
  }

  // Each demo gets a folder of its own in the page's file system.
  function newDemoDir() {
    demoCount += 1;
    const dir = '/demo' + demoCount;
    FS.mkdirTree(dir);
    return dir;
  }

  // Names from a dropped folder stay inside the demo's folder: no empty, '.' or '..' parts.
  function safeRelativePath(path) {
    const parts = path.split('/').filter((p) => p !== '' && p !== '.');
    if (parts.length === 0 || parts.some((p) => p === '..')) return null;
    return parts.join('/');
  }

  function writeFile(dir, relative, bytes) {
    const safe = safeRelativePath(relative);
    if (!safe) return;
    const path = dir + '/' + safe;
    FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
    FS.writeFile(path, bytes);
  }

  function usePackage(bytes, name) {
    if (!isZip(bytes)) {
      showMessage('This is not a demo package',
        name + ' is not a zip package (a data.dat or .zip). Drop a demo folder or its zip package.', false);
      return false;
    }
    const dir = newDemoDir();
    FS.writeFile(dir + '/data.dat', bytes);
    demoDir = dir;
    el('demo-name').textContent = 'Demo: ' + name;
    return true;
  }

  function demoReady() {
    demoPending = false;
    demoBroken = false;
    if (params.has('frame')) {
      if (runtimeReady) drawTestFrame();
      return;
    }
    if (runtimeReady) {
      el('start').disabled = false;
      el('start').textContent = 'Start';
      if (params.has('autostart')) start();
    }
  }

  async function fetchDemo(url) {
    demoPending = true;
    setStatus('Fetching ' + url + '\u2026');
    let bytes;
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error('the server answered ' + response.status + ' ' + response.statusText);
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      showMessage('The demo could not be fetched', url + ': ' + e.message, false);
      whenRuntime(demoFailed);
      return;
    }
    setStatus('');
    const name = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop() || url);
    whenRuntime(() => { if (usePackage(bytes, name)) demoReady(); else demoFailed(); });
  }

  function demoFailed() {
    demoPending = false;
    demoBroken = true;
    if (params.has('frame')) reportFrame(null);
  }

  let runtimeWaiters = [];
  function whenRuntime(callback) {
    if (runtimeReady) callback(); else runtimeWaiters.push(callback);
  }

  // The entries of a dropped folder, read recursively (each read gives a batch of entries).
  function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  }
  async function collectFiles(entry, prefix, out) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      out.push({ path: prefix + entry.name, file });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await readEntries(reader);
      if (batch.length === 0) break;
      for (const child of batch) await collectFiles(child, prefix + entry.name + '/', out);
    }
  }

  async function takeDrop(dataTransfer) {
    if (playing) return;
    const entries = [];
    for (const item of dataTransfer.items) {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      if (entry) entries.push(entry);
    }
    if (entries.length === 0) return;
    demoPending = true;
    el('start').disabled = true;
    el('message').hidden = true;
    el('setup').hidden = false;
    setStatus('Reading the dropped demo\u2026');
    try {
      if (entries.length === 1 && entries[0].isFile) {
        const file = await new Promise((resolve, reject) => entries[0].file(resolve, reject));
        if (usePackage(new Uint8Array(await file.arrayBuffer()), file.name)) demoReady(); else demoFailed();
        setStatus('');
        return;
      }
      // A demo folder: its own name is dropped, so that its data/ lands in the demo's root. A
      // dropped data folder alone keeps its name.
      const files = [];
      let name = entries.length === 1 ? entries[0].name : 'dropped files';
      for (const entry of entries) {
        const keepName = !entry.isDirectory || entries.length > 1 || entry.name.toLowerCase() === 'data';
        if (keepName) {
          await collectFiles(entry, '', files);
        } else {
          const inner = [];
          await collectFiles(entry, '', inner);
          for (const f of inner) files.push({ path: f.path.substring(entry.name.length + 1), file: f.file });
        }
      }
      const dir = newDemoDir();
      for (const f of files) writeFile(dir, f.path, new Uint8Array(await f.file.arrayBuffer()));
      const hasScript = files.some((f) => /^data\/script\.txt$/i.test(f.path));
      const hasPackage = files.some((f) => /^data\.dat$/i.test(f.path));
      if (!hasScript && !hasPackage) {
        showMessage('This is not a demo folder',
          name + ' has no data/script.txt and no data.dat. Drop the demo\'s own folder (the one holding data/).', false);
        demoFailed();
        return;
      }
      demoDir = dir;
      el('demo-name').textContent = 'Demo: ' + name;
      setStatus('');
      demoReady();
    } catch (e) {
      showMessage('The dropped demo could not be read', String(e), false);
      demoFailed();
    }
  }

  // ?device=reference|gl chooses the device. Without it the GL device draws (WebGL 2), and the
  // engine falls back to the reference device when the GL device cannot start.
  function deviceArguments() {
    const asked = params.get('device');
    return asked === 'reference' || asked === 'gl' ? ['--device', asked] : [];
  }

  function setupArguments() {
    const args = ['--bits', '32'].concat(deviceArguments());
    if (el('antialias').checked) args.push('--antialias');
    if (el('high-detail').checked) args.push('--high-detail');
    if (el('textures32').checked) args.push('--textures32');
    return args;
  }

  function start() {
    if (playing || demoPending || !runtimeReady) return;
    playing = true;
    el('setup').hidden = true;
    el('canvas').focus();
    setStatus('Playing \u2014 F1: status line, Escape: stop');
    startedAt = performance.now();
    firstFrameSeen = false;
    // Called from the click, so the sound output the engine opens may start at once.
    Module.callMain(['--windowed'].concat(setupArguments(), [demoDir]));
  }

  // ?losedisplay=S (a test of the page): the WebGL context is lost S seconds into the demo, as
  // a browser does after a GPU reset; with &restoredisplay=R it is given back R seconds later.
  function scheduleDisplayLoss() {
    const seconds = Number(params.get('losedisplay'));
    if (!(seconds >= 0)) return;
    setTimeout(() => {
      const canvas = el('canvas');
      const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
      const lose = gl && gl.getExtension('WEBGL_lose_context');
      if (!lose) return;
      lose.loseContext();
      const restore = Number(params.get('restoredisplay'));
      if (params.has('restoredisplay') && restore >= 0) setTimeout(() => lose.restoreContext(), restore * 1000);
    }, seconds * 1000);
  }

  // ?audiocheck (a test of the page): the loudest sample SDL's output has handed the browser so
  // far goes to the body's data-audio-peak, so a test can tell the music is playing.
  function watchAudio() {
    const timer = setInterval(() => {
      const audio = Module.SDL2 && Module.SDL2.audio;
      const node = audio && audio.scriptProcessorNode;
      if (!node || !node.onaudioprocess) return;
      clearInterval(timer);
      const fill = node.onaudioprocess;
      let peak = 0;
      node.onaudioprocess = (event) => {
        fill(event);
        const samples = event.outputBuffer.getChannelData(0);
        for (let i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
        document.body.dataset.audioPeak = peak.toFixed(4);
      };
    }, 50);
  }

  // With ?report, the page also says when it has drawn this many frames (the server's clock
  // then gives the frame rate).
  const REPORTED_FRAMES = 100;
  let framesDrawn = 0;
  let firstFrameSeen = false;
  function afterFrame() {
    framesDrawn += 1;
    if (framesDrawn === REPORTED_FRAMES) report({ frames: framesDrawn });
    if (params.has('report')) document.body.dataset.frames = String(framesDrawn);
    if (firstFrameSeen || !playing) return;
    firstFrameSeen = true;
    if (params.has('losedisplay')) scheduleDisplayLoss();
    if (params.has('audiocheck')) watchAudio();
    const ms = Math.round(performance.now() - startedAt);
    document.body.dataset.firstFrameMs = String(ms);
    report({ firstFrameMs: ms, sinceNavigationMs: Math.round(performance.now()) });
  }

  // Frames the GL device handed to the canvas, and how many since the context came back.
  let framesPresented = 0;
  let framesAtRestore = -1;
  function framePresented() {
    framesPresented += 1;
    document.body.dataset.framesPresented = String(framesPresented);
    if (framesAtRestore >= 0) document.body.dataset.framesAfterRestore = String(framesPresented - framesAtRestore);
  }

  function demoEnded() {
    playing = false;
    if (document.fullscreenElement) document.exitFullscreen();
    const failed = engineLog.some((line) => /tessaly: |ERROR|Failed|failed/.test(line));
    showMessage(failed ? 'The demo stopped' : 'The demo has ended',
      failed ? 'What the engine said:' : 'Start it again to watch it once more.', failed);
    el('again').hidden = false;
    setStatus('');
  }

  // Timings for the measurements of the test server, when the page is opened with ?report=1.
  function report(data) {
    if (!params.has('report')) return;
    fetch('/report', { method: 'POST', body: JSON.stringify(data) }).catch(() => {});
  }

  function base64(bytes) {
    let text = '';
    const chunk = 0x8000;
    for (let i = 0; i < bytes.length; i += chunk) text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
    return btoa(text);
  }

  function reportFrame(png) {
    const frame = el('frame');
    if (png) {
      frame.textContent = 'data:image/png;base64,' + base64(png);
      document.title = 'frame ready';
    } else {
      frame.textContent = engineLog.join('\n');
      document.title = 'frame failed';
    }
    frame.hidden = false;
    report({ frameDoneMs: Math.round(performance.now()) });
  }

  // The test mode: the frame command's one frame at ?frame=T, as the desktop program draws it.
  function drawTestFrame() {
    const args = ['frame', '--time', params.get('frame'), '--out', FRAME_PATH];
    // The test mode draws with the device asked for, the GL device by default, and no other.
    args.push('--device', params.get('device') === 'reference' ? 'reference' : 'gl');
    if (params.has('size')) args.push('--size', params.get('size'));
    for (const flag of ['antialias', 'high-detail', 'textures32']) if (params.has(flag)) args.push('--' + flag);
    if (params.has('bits')) args.push('--bits', params.get('bits'));
    args.push(demoDir);
    let status = 1;
    try {
      status = Module.callMain(args);
    } catch (e) {
      engineLog.push(String(e));
    }
    let png = null;
    try {
      if (status === 0) png = FS.readFile(FRAME_PATH);
    } catch (e) {
      engineLog.push('no frame: ' + e);
    }
    reportFrame(png);
  }

  window.Module = {
    canvas: el('canvas'),
    print: (text) => console.log(text),
    printErr: (text) => { engineLog.push(text); console.warn(text); },
    postMainLoop: afterFrame,
    onFramePresented: framePresented,
    onDemoEnd: demoEnded,
    onAbort: (what) => {
      playing = false;
      showMessage('The engine stopped', String(what), true);
      if (params.has('frame')) reportFrame(null);
    },
    onRuntimeInitialized: () => {
      runtimeReady = true;
      const waiters = runtimeWaiters;
      runtimeWaiters = [];
      for (const w of waiters) w();
      if (!demoPending && !demoBroken) demoReady();
    },
    setStatus: (text) => { if (!playing) setStatus(text); },
  };

  // A lost WebGL context is a lost display. The picture cannot be brought back in place (what
  // the presenter had on the GPU is gone with it), so the page says so and offers a new start.
  // With the GL device the canvas is kept restorable: the demo's clock runs on, its frames are
  // skipped while the context is gone, and it draws again once the browser gives it back.
  el('canvas').addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    if (!playing) return;
    if (Module.restorableDisplay) {
      document.body.dataset.displayLost = '1';
      return;
    }
    showMessage('The display was lost',
      'The browser took the page\'s WebGL context away (a GPU reset, or too many pages using it). ' +
      'Start again to play the demo from its beginning.', false);
    el('again').hidden = false;
    setStatus('');
  });

  el('canvas').addEventListener('webglcontextrestored', () => {
    if (!playing || !Module.restorableDisplay) return;
    framesAtRestore = framesPresented;
    document.body.dataset.displayRestored = '1';
  });

  el('start').addEventListener('click', start);
  el('again').addEventListener('click', () => location.reload());
  el('fullscreen').addEventListener('click', () => {
    const canvas = el('canvas');
    if (canvas.requestFullscreen) canvas.requestFullscreen().catch(() => {});
    canvas.focus();
  });

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (!playing) el('drop').hidden = false;
  });
  document.addEventListener('dragleave', (event) => {
    if (event.target === document.documentElement || event.relatedTarget === null) el('drop').hidden = true;
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    el('drop').hidden = true;
    takeDrop(event.dataTransfer);
  });

  if (!hasWebGL2()) {
    showMessage('WebGL 2 is not available',
      'This browser (or its settings) offers no WebGL 2, which the demo needs to draw. Try a current ' +
      'Firefox, Chrome or Safari, and check that hardware acceleration is not turned off.', false);
    if (params.has('frame')) {
      el('frame').textContent = 'no WebGL 2';
      document.title = 'frame failed';
    }
    return;
  }

  if (!params.has('frame')) el('setup').hidden = false;
  if (params.has('demo')) fetchDemo(params.get('demo'));

  const script = document.createElement('script');
  script.src = 'tessaly.js';
  script.onerror = () => showMessage('The page is incomplete', 'tessaly.js could not be loaded.', false);
  document.body.appendChild(script);
})();
