// The browser side of the web machine (linked with --js-library): the canvas
// drawing, the Web Audio speaker, and the messages to the page around the
// game. The page sets Module.canvas and may set Module.onConsoleLine and
// Module.onEnded.

mergeInto(LibraryManager.library, {
  $BW: {
    ctx: null,        // the visible canvas
    frame: null,      // 640 x 350, the picture as the game drew it
    frameCtx: null,
    image: null,      // ImageData over the converted picture in wasm memory
    up: null,         // whole multiples of 640 x 350, nearest neighbour
    upCtx: null,
    audio: null,
    oscillator: null,
    lastToneAt: 0,
    anchorMs: 0,
    anchorAudio: 0,
    tones: 0,
    laid: [],  // the last speaker changes: [hz, audio time]
    audioRuns: 0,  // times the context started or woke
    restTimer: 0,
    // The audio context is suspended after this long without a tone.
    restAfterMs: 3000,
    restSoon: function () {
      clearTimeout(BW.restTimer);
      BW.restTimer = setTimeout(function () {
        if (!BW.oscillator && BW.audio && BW.audio.state === 'running') BW.audio.suspend();
      }, BW.restAfterMs);
    },
  },

  bw_js_init__deps: ['$BW'],
  bw_js_init: function () {
    var canvas = Module['canvas'];
    BW.ctx = canvas.getContext('2d', { alpha: false });
    BW.frame = document.createElement('canvas');
    BW.frame.width = 640;
    BW.frame.height = 350;
    BW.frameCtx = BW.frame.getContext('2d');
    BW.up = document.createElement('canvas');
    BW.upCtx = BW.up.getContext('2d');
    // The picture area can change size without the window doing so.
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(function () { Module['_bw_web_relayout'](); }).observe(canvas);
    }
    // Right and middle presses are game clicks, not menus or scrolling.
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // What the page's tests and measurements read.
    Module['bwStats'] = function () {
      return {
        passes: Module['_bw_web_passes'](),
        presents: Module['_bw_web_presents'](),
        tones: BW.tones,
        audio: BW.audio ? BW.audio.state : 'none',
        audioRuns: BW.audioRuns,
        laid: BW.laid.slice(),
      };
    };
  },

  bw_js_measure__deps: ['$BW'],
  bw_js_measure: function (out) {
    var canvas = Module['canvas'];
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

  // Whole-number nearest-neighbour enlargement keeps the pixels crisp; the
  // one smooth step after it only fits that picture to the page.
  bw_js_present__deps: ['$BW'],
  bw_js_present: function (rgba, upW, upH, x, y, w, h) {
    if (!BW.image) {
      // Memory does not grow, so a view made once stays valid.
      BW.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 350 * 4), 640, 350);
    }
    BW.frameCtx.putImageData(BW.image, 0, 0);
    if (BW.up.width !== upW) BW.up.width = upW;
    if (BW.up.height !== upH) BW.up.height = upH;
    BW.upCtx.imageSmoothingEnabled = false;
    BW.upCtx.drawImage(BW.frame, 0, 0, upW, upH);
    var ctx = BW.ctx;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(BW.up, x, y, w, h);
  },

  bw_js_request_frame: function () {
    requestAnimationFrame(function () { Module['_bw_web_present'](); });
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
