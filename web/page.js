// The page around the game: it fetches the shipped map into the program's
// file system and starts the program, takes another map file from its picker
// or from a drop on the page, and shows the game's console lines and its end.
(function () {
  'use strict';

  // 116 rows x 160 columns of 16-bit cells: every map the map workshop writes.
  var MAP_BYTES = 37120;

  var canvas = document.getElementById('canvas');
  var notice = document.getElementById('notice');
  var message = document.getElementById('message');
  var picker = document.getElementById('map-file');
  var ended = false;
  var mapSerial = 0;
  var runtimeReady;
  var ready = new Promise(function (resolve) { runtimeReady = resolve; });

  function say(text, isError) {
    message.textContent = text;
    message.className = isError ? 'error' : '';
  }

  function showNotice(lines) {
    notice.textContent = '';
    lines.forEach(function (line) {
      var p = document.createElement('p');
      p.textContent = line;
      notice.appendChild(p);
    });
    notice.hidden = false;
  }

  var lastConsoleLine = '';

  var Module = {
    canvas: canvas,
    preRun: [],
    onRuntimeInitialized: function () {
      say('');
      runtimeReady();
    },
    // The game's console lines (the desktop writes them on stderr).
    onConsoleLine: function (line) {
      lastConsoleLine = line;
      say(line, true);
    },
    // The program ended: nothing closes, the page says so.
    onEnded: function (code) {
      ended = true;
      document.body.classList.add('ended');
      picker.disabled = true;
      var lines = [];
      if (code !== 0 && lastConsoleLine) lines.push(lastConsoleLine);
      lines.push('game over, reload to play again');
      showNotice(lines);
      if (code === 0) say('');
    },
    onAbort: function (what) {
      ended = true;
      document.body.classList.add('ended');
      picker.disabled = true;
      showNotice(['BURNWATCH stopped: ' + what, 'reload to play again']);
    },
  };
  window.Module = Module;

  // A map file from the picker or a drop: checked here, then written into
  // the program's file system under a number of ours, and a new game starts
  // on it between two passes. A file that is not a map leaves the game on
  // screen as it is.
  function chooseMap(file) {
    if (ended || !file) return;
    var name = file.name;
    ready.then(function () {
      return file.arrayBuffer();
    }).then(function (buffer) {
      if (ended) return;
      if (buffer.byteLength !== MAP_BYTES) {
        say(name + ' has ' + buffer.byteLength + ' bytes, not ' + MAP_BYTES + ': not a map file', true);
        return;
      }
      var serial = ++mapSerial;
      var FS = Module.FS;
      if (!FS.analyzePath('/maps').exists) FS.mkdir('/maps');
      FS.writeFile('/maps/' + serial + '.dat', new Uint8Array(buffer));
      if (Module._bw_web_choose_map(serial)) say('New game on ' + name);
    }, function (error) {
      say('Error reading ' + name + ': ' + (error && error.message ? error.message : error), true);
    });
  }

  picker.addEventListener('change', function () {
    chooseMap(picker.files[0]);
    picker.value = '';
    picker.blur();
  });
  // Keys belong to the game once the picture is clicked: a key must not
  // also open the picker that had the focus.
  canvas.addEventListener('mousedown', function () {
    if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
  });

  // Drops anywhere on the page; a file dropped beside the target must not
  // make the browser leave the game to show it.
  var dragDepth = 0;
  document.addEventListener('dragenter', function (e) {
    e.preventDefault();
    if (++dragDepth === 1 && !ended) document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', function () {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      document.body.classList.remove('dragging');
    }
  });
  document.addEventListener('dragover', function (e) {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = ended ? 'none' : 'copy';
  });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files.length > 0) chooseMap(e.dataTransfer.files[0]);
  });

  // The shipped map beside the page; where it is missing the program finds
  // no map file and says so, as the desktop program does. A web page sent
  // in its place (some hosts answer every missing file with one) is no map.
  fetch('fmap.dat').then(function (response) {
    var type = response.headers.get('content-type') || '';
    return response.ok && !/^text\/html/i.test(type) ? response.arrayBuffer() : null;
  }).catch(function () {
    return null;
  }).then(function (buffer) {
    Module.preRun.push(function () {
      if (buffer) Module.FS.writeFile('/fmap.dat', new Uint8Array(buffer));
    });
    var script = document.createElement('script');
    script.src = 'burnwatch.js';
    script.onerror = function () { say('burnwatch.js could not be loaded', true); };
    document.body.appendChild(script);
  });
})();
