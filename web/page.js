// The page around the game: it fetches the program and the shipped map at
// once and starts the program, takes another map file from its picker or
// from a drop on the page, and shows the game's console lines, its end and
// its help.
(function () {
  'use strict';

  // The build's version, on the names of the files fetched.
  var VERSION = '@BW_VERSION@';
  // 116 rows x 160 columns of 16-bit cells: every map the map workshop writes.
  var MAP_BYTES = 37120;
  // The most a demo file may hold, as for the desktop's --play.
  var DEMO_MAX_BYTES = 64 * 1024 * 1024;

  var canvas = document.getElementById('canvas');
  var notice = document.getElementById('notice');
  var message = document.getElementById('message');
  var picker = document.getElementById('map-file');
  var help = document.getElementById('help');
  var helpButton = document.getElementById('help-button');
  var ended = false;
  var playingDemo = false;
  var playingName = '';  // the demo being played back
  var mapSerial = 0;
  var demoSerial = 0;
  var saveAsked = false;  // the player asked for the demo: it downloads at once
  var speed = document.getElementById('speed');
  var saveDemo = document.getElementById('save-demo');
  var runtimeReady;
  var ready = new Promise(function (resolve) { runtimeReady = resolve; });

  function say(text, isError) {
    message.textContent = text;
    message.className = isError ? 'error' : '';
  }

  // lines: strings, or [text, code] for a line with a command in it.
  function showNotice(lines, withPlayAgain) {
    notice.textContent = '';
    lines.forEach(function (line) {
      var p = document.createElement('p');
      if (typeof line === 'string') {
        p.textContent = line;
      } else {
        p.appendChild(document.createTextNode(line[0]));
        var code = document.createElement('code');
        code.textContent = line[1];
        p.appendChild(code);
      }
      notice.appendChild(p);
    });
    if (withPlayAgain) {
      var again = document.createElement('button');
      again.type = 'button';
      again.id = 'play-again';
      again.textContent = 'Play again';
      again.addEventListener('click', function () { location.reload(); });
      notice.appendChild(again);
    }
    notice.setAttribute('role', 'alert');
    notice.hidden = false;
    if (withPlayAgain) again.focus();
  }

  function endPage() {
    ended = true;
    document.body.classList.add('ended');
    picker.disabled = true;
  }

  // Opened from the disk, the page cannot fetch its parts: say so plainly.
  if (location.protocol === 'file:') {
    say('');
    showNotice(['BURNWATCH needs a web server: a page opened from a file cannot load its program.',
                ['In this folder, run ', 'python3 -m http.server 8000'],
                ['then open ', 'http://127.0.0.1:8000/']]);
    return;
  }

  var lastConsoleLine = '';

  var Module = {
    canvas: canvas,
    // The main loop paced by timers, or by the display's frames (?pace=frames).
    bwPace: /[?&]pace=frames(&|$)/.test(location.search) ? 'frames' : 'timer',
    // Passes a wake of the main loop, for measuring (?wake=N).
    bwPassesPerWake: Number((/[?&]wake=(\d+)/.exec(location.search) || [])[1] || 0),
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
      endPage();
      var lines = [];
      if ((code !== 0 || playingDemo) && lastConsoleLine) lines.push(lastConsoleLine);
      lines.push(playingDemo ? 'The demo has ended.' : 'Game over.');
      showNotice(lines, true);
      if (code === 0 && !playingDemo) say('');
    },
    // The game's recording has ended (Save demo, another map, the game's
    // end): the demo is offered for download.
    onDemoReady: function (path) {
      saveDemo.disabled = true;
      if (!path) {
        say('The demo could not be written', true);
        return;
      }
      var bytes = Module.FS.readFile(path);
      var link = document.createElement('a');
      link.id = 'demo-link';
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = 'burnwatch.bwd';
      link.textContent = 'Download the demo (' + bytes.length + ' bytes)';
      var old = document.getElementById('demo-link');
      if (old) old.replaceWith(link); else saveDemo.after(link);
      if (saveAsked) link.click();
      saveAsked = false;
    },
    onAbort: function (what) {
      endPage();
      showNotice(['BURNWATCH stopped: ' + what], true);
    },
  };
  window.Module = Module;

  // A map file from the picker or a drop: its size checked before it is
  // read, then written into the program's file system under a number of
  // ours and checked as the map tools check a map; a new game starts on it
  // between two passes. A file that is not a map leaves the game on screen
  // as it is.
  function chooseMap(file) {
    if (ended || !file) return;
    var name = file.name;
    // A demo is known by its name, as the desktop's files are (.bwd).
    if (/\.bwd$/i.test(name)) {
      chooseDemo(file);
      return;
    }
    if (file.size !== MAP_BYTES) {
      say(name + ' has ' + file.size + ' bytes, not ' + MAP_BYTES + ': not a map file', true);
      return;
    }
    ready.then(function () {
      if (Module._bw_web_game_running() &&
          !window.confirm('Start a new game on ' + name + '? The game on screen ends.')) return null;
      return file.arrayBuffer();
    }).then(function (buffer) {
      if (ended || !buffer) return;
      if (buffer.byteLength !== MAP_BYTES) {
        say(name + ' has ' + buffer.byteLength + ' bytes, not ' + MAP_BYTES + ': not a map file', true);
        return;
      }
      var serial = ++mapSerial;
      var FS = Module.FS;
      if (!FS.analyzePath('/maps').exists) FS.mkdir('/maps');
      FS.writeFile('/maps/' + serial + '.dat', new Uint8Array(buffer));
      var problem = Module.UTF8ToString(Module._bw_web_check_map(serial));
      if (problem) {
        say(name + ' is not a map the game can play: ' + problem, true);
        return;
      }
      if (Module._bw_web_choose_map(serial)) say('New game on ' + name);
    }, function (error) {
      say('Error reading ' + name + ': ' + (error && error.message ? error.message : error), true);
    });
  }

  // A demo from the picker or a drop: its size checked before it is read,
  // then written into the program's file system under a number of ours and
  // checked whole by the program, which plays it back from the end of the
  // pass under way. A damaged or foreign file leaves the game as it is.
  function chooseDemo(file) {
    var name = file.name;
    if (file.size > DEMO_MAX_BYTES) {
      say(name + ' is larger than 64 MiB, the most a demo file may hold', true);
      return;
    }
    var times = Number(speed.value);
    if (!(times >= 0.1 && times <= 1000)) {
      say('The speed is a number from 0.1 to 1000', true);
      return;
    }
    ready.then(function () {
      if (playingDemo) {
        say('A demo is playing already: Escape ends it', true);
        return null;
      }
      if (Module._bw_web_game_running() &&
          !window.confirm('Play the demo ' + name + '? The game on screen ends.')) return null;
      return file.arrayBuffer();
    }).then(function (buffer) {
      if (ended || !buffer) return;
      var serial = ++demoSerial;
      var FS = Module.FS;
      if (!FS.analyzePath('/demos').exists) FS.mkdir('/demos');
      FS.writeFile('/demos/' + serial + '.bwd', new Uint8Array(buffer));
      var problem = Module.UTF8ToString(Module._bw_web_play_demo(serial, times));
      if (problem) {
        say(problem.replace('/demos/' + serial + '.bwd', name), true);
        return;
      }
      playingDemo = true;
      playingName = name;
      document.body.classList.add('playing-demo');
      saveDemo.disabled = true;
      sayPlaying(times);
    }, function (error) {
      say('Error reading ' + name + ': ' + (error && error.message ? error.message : error), true);
    });
  }

  function sayPlaying(times) {
    say('Playing ' + playingName + ' at ' + times + 'x (Escape ends it)');
  }

  // The speed box while a demo plays: each speed in range is taken at once
  // (also on the way to a longer number: 1, 10, 100, 1000); one out of range
  // is refused when the box is left or Enter is pressed, and the speed stays.
  speed.addEventListener('input', function () {
    if (!playingDemo || ended) return;
    var times = Number(speed.value);
    if (speed.value !== '' && Module._bw_web_set_speed(times)) sayPlaying(times);
  });
  speed.addEventListener('change', function () {
    if (!playingDemo || ended) return;
    var times = Number(speed.value);
    if (!(times >= 0.1 && times <= 1000)) say('The speed is a number from 0.1 to 1000', true);
  });

  saveDemo.addEventListener('click', function () {
    ready.then(function () {
      if (Module._bw_web_save_demo()) saveAsked = true;
      else say('No game is being recorded', true);
    });
    saveDemo.blur();
  });

  picker.addEventListener('change', function () {
    chooseMap(picker.files[0]);
    picker.value = '';
    picker.blur();
  });
  // Keys belong to the game once the picture is touched: a key must not
  // also press the button that had the focus.
  canvas.addEventListener('pointerdown', function () {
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

  // Help, over the picture; the game goes on under it.
  function showHelp(shown) {
    help.hidden = !shown;
    helpButton.setAttribute('aria-expanded', shown ? 'true' : 'false');
    if (shown) document.getElementById('help-close').focus();
  }
  helpButton.addEventListener('click', function () { showHelp(help.hidden); });
  document.getElementById('help-close').addEventListener('click', function () { showHelp(false); });

  // The whole screen for the picture, where the browser allows it (not
  // where the site's policy or a frame around the page forbids it).
  var fullscreen = document.getElementById('fullscreen');
  var stage = document.documentElement;
  if ((!stage.requestFullscreen && !stage.webkitRequestFullscreen) ||
      !(document.fullscreenEnabled || document.webkitFullscreenEnabled)) {
    fullscreen.hidden = true;
  } else {
    fullscreen.addEventListener('click', function () {
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else {
        var p = (stage.requestFullscreen || stage.webkitRequestFullscreen).call(stage);
        if (p && p.catch) p.catch(function () { say('The browser did not allow the full screen', true); });
      }
      fullscreen.blur();
    });
  }

  // Installed, the page plays without a network after its first visit.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').catch(function () { /* plays online only */ });
  }

  // The program, its code and the shipped map fetched at once. The code is
  // handed to the program when it asks; a part that cannot be fetched is
  // named with the reason. Where the map is missing the program finds no
  // map file and says so, as the desktop program does; a web page sent in
  // its place (some hosts answer every missing file with one) is no map.
  function failed(what, reason) {
    endPage();
    say('');
    showNotice(['BURNWATCH could not load ' + what + ': ' + reason + '.',
                'Check that the file is beside this page on the server, then reload.']);
  }
  var wasm = fetch('burnwatch.wasm?v=' + VERSION, { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error('the server answered ' + response.status + ' ' + response.statusText);
    return response.arrayBuffer();
  });
  Module.instantiateWasm = function (imports, done) {
    wasm.then(function (bytes) {
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      done(result.instance, result.module);
    }, function (error) {
      failed('its program (burnwatch.wasm)', error && error.message ? error.message : String(error));
    });
    return {};
  };
  var map = fetch('fmap.dat', { credentials: 'same-origin' }).then(function (response) {
    var type = response.headers.get('content-type') || '';
    return response.ok && !/^text\/html/i.test(type) ? response.arrayBuffer() : null;
  }).catch(function () {
    return null;
  });
  Module.preRun.push(function () {
    Module.addRunDependency('fmap.dat');
    map.then(function (buffer) {
      if (buffer) Module.FS.writeFile('/fmap.dat', new Uint8Array(buffer));
      Module.removeRunDependency('fmap.dat');
    });
  });
  var script = document.createElement('script');
  script.src = 'burnwatch.js?v=' + VERSION;
  script.onerror = function () { failed('its program (burnwatch.js)', 'the file could not be fetched'); };
  document.body.appendChild(script);
})();
