// The browser side of the web machine (linked with --js-library): the canvas
// (its pixels come made from the program), the Web Audio speaker, and the
// messages to the page around the game. The page sets Module.canvas and may set Module.onConsoleLine and
// Module.onEnded.

mergeInto(LibraryManager.library, {
  $BW: {
    ctx: null,        // the visible canvas
    image: null,      // ImageData over the canvas's pixels in wasm memory
    imageAt: 0,
    audio: null,
    oscillator: null,
    lastToneAt: 0,
    anchorMs: 0,
    anchorAudio: 0,
    tones: 0,
    ratio: 0,          // the pixel density the canvas was laid out for
    uploads: 0,        // putImageData calls
    uploadedPixels: 0, // and the pixels they sent
    laid: [],  // the last speaker changes: [hz, audio time]
    audioRuns: 0,  // times the context started or woke
    restTimer: 0,
    wake: null,        // ends the main loop's sleep between passes early
    inputWakes: 0,     // sleeps that input ended early
    wakeForInput: function () {
      if (BW.wake) {
        var wake = BW.wake;
        queueMicrotask(function () {
          if (BW.wake !== wake) return;
          BW.inputWakes++;
          wake();
        });
      }
    },
    // The audio context is suspended after this long without a tone.
    restAfterMs: 3000,
    restSoon: function () {
      clearTimeout(BW.restTimer);
      BW.restTimer = setTimeout(function () {
        if (!BW.oscillator && BW.audio && BW.audio.state === 'running') BW.audio.suspend();
      }, BW.restAfterMs);
    },
  },

  bw_js_init__deps: ['$BW', 'bw_js_audio_unlock'],
  bw_js_init: function () {
    var canvas = Module['canvas'];
    BW.ctx = canvas.getContext('2d', { alpha: false });
    // The picture area can change size without the window doing so.
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(function () { Module['_bw_web_relayout'](); }).observe(canvas);
    }
    // Right and middle presses are game clicks, not menus or scrolling.
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // The pointer: pointer events for a mouse, a finger and a pen alike, at
    // the times they happen. A press counts only on the picture; the
    // picture keeps the pointer (capture) until it is let go, so that a
    // release beside it is still heard. One finger at a time plays.
    var pointerId = -1;
    function pointer(phase, e) {
      var r = canvas.getBoundingClientRect();
      var touch = e.pointerType !== 'mouse';
      Module['_bw_web_pointer'](phase, e.clientX - r.left - canvas.clientLeft, e.clientY - r.top - canvas.clientTop,
                                touch ? (phase === 2 || phase === 3 ? 0 : 1) : e.buttons, touch ? 1 : 0);
    }
    canvas.addEventListener('pointerdown', function (e) {
      if (!e.isPrimary) return;
      // A press is the gesture that browsers ask for before sound.
      _bw_js_audio_unlock();
      pointerId = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* a pointer already gone */ }
      // No stand-in mouse events, text selection or dragging of the picture.
      e.preventDefault();
      pointer(1, e);
      BW.wakeForInput();
    });
    // Nor the click a browser makes of a tap, which would land on whatever
    // the page shows there by the time the finger lifts (the end's notice).
    var noDefault = function (e) { if (e.cancelable) e.preventDefault(); };
    canvas.addEventListener('touchstart', noDefault, { passive: false });
    canvas.addEventListener('touchend', noDefault, { passive: false });
    window.addEventListener('pointermove', function (e) {
      if (!e.isPrimary) return;
      // A mouse's further buttons come and go in moves.
      if (e.pointerType === 'mouse' || e.pointerId === pointerId) {
        pointer(0, e);
        BW.wakeForInput();
      }
    });
    window.addEventListener('pointerup', function (e) {
      if (e.pointerType !== 'mouse' && e.pointerId !== pointerId) return;
      if (e.pointerType !== 'mouse' || e.buttons === 0) pointerId = -1;
      pointer(2, e);
      BW.wakeForInput();
    });
    window.addEventListener('pointercancel', function (e) {
      if (e.pointerId !== pointerId) return;
      pointerId = -1;
      pointer(3, e);
      BW.wakeForInput();
    });
    // Keys reach the program through its own handler; they wake it too.
    window.addEventListener('keydown', function () { BW.wakeForInput(); });
    // A hidden page stands (the program looks at document.hidden in its
    // waits); its tones stop at once and go on when it is shown again.
    document.addEventListener('visibilitychange', function () {
      var a = BW.audio;
      if (!a) return;
      if (document.hidden) {
        if (a.state === 'running') a.suspend();
      } else if (BW.oscillator) {
        a.resume();
      }
    });
    // A window moved to a screen of another pixel density: the canvas takes
    // the new density's pixels, and the picture is drawn again crisply.
    function watchDensity() {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      var changed = function () {
        query.removeEventListener('change', changed);
        Module['_bw_web_relayout']();
        watchDensity();
      };
      query.addEventListener('change', changed);
    }
    watchDensity();
    // What the page's tests and measurements read.
    Module['bwStats'] = function () {
      return {
        passes: Module['_bw_web_passes'](),
        wakes: Module['_bw_web_wakes'](),
        inputWakes: BW.inputWakes,
        presents: Module['_bw_web_presents'](),
        tones: BW.tones,
        uploads: BW.uploads,
        uploadedPixels: BW.uploadedPixels,
        audio: BW.audio ? BW.audio.state : 'none',
        audioRuns: BW.audioRuns,
        laid: BW.laid.slice(),
      };
    };
  },

  bw_js_measure__deps: ['$BW'],
  bw_js_measure: function (out) {
    var canvas = Module['canvas'];
    BW.ratio = window.devicePixelRatio || 1;
    HEAPF64[(out >> 3)] = canvas.clientWidth;
    HEAPF64[(out >> 3) + 1] = canvas.clientHeight;
    HEAPF64[(out >> 3) + 2] = window.devicePixelRatio || 1;
  },

  bw_js_canvas_origin: function (out) {
    var r = Module['canvas'].getBoundingClientRect();
    HEAPF64[(out >> 3)] = r.left + Module['canvas'].clientLeft;
    HEAPF64[(out >> 3) + 1] = r.top + Module['canvas'].clientTop;
  },

  bw_js_set_canvas_size: function (w, h) {
    var canvas = Module['canvas'];
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
  },

  // The canvas's pixels, made by the program (width x height, RGBA bytes
  // at pixels): only the rectCount rectangles that changed (x, y, w, h,
  // four ints each at rects).
  bw_js_present__deps: ['$BW'],
  bw_js_present: function (pixels, width, height, rects, rectCount) {
    var image = BW.image;
    // A new size, or wasm memory that grew, needs a new view.
    if (!image || image.width !== width || image.height !== height || BW.imageAt !== pixels ||
        image.data.buffer !== HEAPU8.buffer) {
      image = BW.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
      BW.imageAt = pixels;
    }
    for (var i = 0; i < rectCount; i++) {
      var r = (rects >> 2) + 4 * i;
      BW.ctx.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
      BW.uploads++;
      BW.uploadedPixels += HEAP32[r + 2] * HEAP32[r + 3];
    }
  },

  // The picture at the next frame; a density changed meanwhile unheard (not
  // every browser tells a page of it) lays the canvas out afresh first.
  bw_js_request_frame__deps: ['$BW'],
  bw_js_request_frame: function () {
    requestAnimationFrame(function () {
      if ((window.devicePixelRatio || 1) !== BW.ratio) Module['_bw_web_relayout']();
      else Module['_bw_web_present']();
    });
  },

  // How the main loop is paced: by the display's frames where the page asks
  // for it (Module.bwPace = 'frames'), else by timers.
  bw_js_pace_on_frames: function () {
    return Module['bwPace'] === 'frames' ? 1 : 0;
  },

  // Passes a wake, where the page asks for another number (?wake=N).
  bw_js_passes_per_wake: function () {
    return Module['bwPassesPerWake'] | 0;
  },

  // Yields to the browser for ms, or until the player's next input
  // (BW.wakeForInput), whichever comes first.
  bw_js_sleep_until_input__deps: ['$BW'],
  bw_js_sleep_until_input: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var timer = 0;
      BW.wake = function () {
        if (!BW.wake) return;
        BW.wake = null;
        clearTimeout(timer);
        wakeUp();
      };
      timer = setTimeout(BW.wake, ms);
    });
  },

  // Yields to the browser until its next animation frame (a hidden page
  // has none: it stands until shown).
  bw_js_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      requestAnimationFrame(function () { wakeUp(); });
    });
  },

  bw_js_hidden: function () {
    return document.hidden ? 1 : 0;
  },

  bw_js_cursor_hidden: function (hidden) {
    Module['canvas'].style.cursor = hidden ? 'none' : 'default';
  },

  // Browsers start sound only after a gesture: the first press or key
  // makes the audio context. Each tone is an oscillator of its own, started
  // and stopped on the audio clock. A running context costs CPU even with
  // nothing to play, so after a few seconds without a tone it is suspended,
  // and the next tone wakes it (the page has had its gesture by then).
  bw_js_audio_unlock__deps: ['$BW'],
  bw_js_audio_unlock: function () {
    if (!BW.audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        BW.audio = new Context();
      } catch (e) {
        return;  // no sound: the same timing, silent
      }
      BW.audio.onstatechange = function () {
        if (BW.audio.state === 'running') BW.audioRuns++;
      };
      BW.restSoon();
    }
    if (BW.audio.state === 'suspended') BW.audio.resume();
  },

  // A square wave at hz; hz 0: silence. atMs is the page time
  // (performance.now) at which the game meant the change: the timer that
  // woke it may have been a few ms late. Changes are laid on the audio clock
  // through an anchor, one page time matched to one audio time a little
  // ahead of now, so that a run of short tones keeps its even steps, also
  // while a suspended context is still waking (its clock stands still
  // meanwhile). The anchor is taken afresh when it no longer fits.
  bw_js_speaker__deps: ['$BW'],
  bw_js_speaker: function (hz, atMs) {
    if (hz > 0) BW.tones++;
    var a = BW.audio;
    if (!a) return;
    // A resting context renders a burst ahead as it wakes, its clock jumping
    // on: its tones are laid further ahead.
    var lead = a.state === 'running' ? 0.02 : 0.1;
    var t = BW.anchorAudio + (atMs - BW.anchorMs) / 1000;
    if (!(t >= a.currentTime && t <= a.currentTime + 0.25)) {
      BW.anchorMs = performance.now();
      BW.anchorAudio = a.currentTime + lead;
      t = BW.anchorAudio + (atMs - BW.anchorMs) / 1000;
      if (t < a.currentTime) t = a.currentTime;
    }
    if (t < BW.lastToneAt) t = BW.lastToneAt;
    BW.lastToneAt = t;
    BW.laid.push([hz, t]);
    if (BW.laid.length > 256) BW.laid.shift();
    if (hz > 0) {
      if (a.state === 'suspended') a.resume();
      if (!BW.oscillator) {
        var oscillator = a.createOscillator();
        var gain = a.createGain();
        oscillator.type = 'square';
        oscillator.frequency.setValueAtTime(hz, t);
        gain.gain.value = 0.09;  // a modest volume
        oscillator.connect(gain);
        gain.connect(a.destination);
        // Once it has played, nothing of it stays in the graph.
        oscillator.onended = function () { gain.disconnect(); };
        oscillator.start(t);
        BW.oscillator = oscillator;
      } else {
        BW.oscillator.frequency.setValueAtTime(hz, t);
      }
    } else if (BW.oscillator) {
      BW.oscillator.stop(t);
      BW.oscillator = null;
    }
    BW.restSoon();
  },

  bw_js_console: function (line) {
    var text = UTF8ToString(line);
    console.error(text);
    if (Module['onConsoleLine']) Module['onConsoleLine'](text);
  },

  // The recording has ended: the demo is at path in the file system (an
  // empty path: it could not be written), and picture holds the 640 x 350
  // palette indices the recorded game showed last.
  bw_js_demo_ready: function (path, picture, bytes) {
    Module['bwDemoPicture'] = HEAPU8.slice(picture, picture + bytes);
    if (Module['onDemoReady']) Module['onDemoReady'](UTF8ToString(path));
  },

  // A playback has ended: the picture its last pass left (640 x 350 palette
  // indices), for the page's tests.
  bw_js_demo_picture: function (picture, bytes) {
    Module['bwDemoPicture'] = HEAPU8.slice(picture, picture + bytes);
  },

  bw_js_ended__deps: ['$BW'],
  bw_js_ended: function (code) {
    if (BW.oscillator) {
      BW.oscillator.stop();
      BW.oscillator = null;
    }
    Module['canvas'].style.cursor = 'default';
    if (Module['onEnded']) Module['onEnded'](code);
  },
});
