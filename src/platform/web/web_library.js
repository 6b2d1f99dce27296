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
    gain: null,
    lastToneAt: 0,
    tones: 0,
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
  // makes (or wakes) the audio context. One square-wave oscillator runs all
  // the time; the speaker opens and closes its gain.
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
      BW.oscillator = BW.audio.createOscillator();
      BW.oscillator.type = 'square';
      BW.gain = BW.audio.createGain();
      BW.gain.gain.value = 0;
      BW.oscillator.connect(BW.gain);
      BW.gain.connect(BW.audio.destination);
      BW.oscillator.start();
    }
    if (BW.audio.state === 'suspended') BW.audio.resume();
  },

  // hz 0: silence. atMs is the page time (performance.now) at which the game
  // meant the change; the timer that woke it may have been a few ms late, and
  // the change is laid on the audio clock where it was meant, a little ahead
  // of now, so that a run of short tones keeps its even steps.
  bw_js_speaker__deps: ['$BW'],
  bw_js_speaker: function (hz, atMs) {
    if (hz > 0) BW.tones++;
    var a = BW.audio;
    if (!a) return;
    var lead = 0.02;
    var t = a.currentTime + lead + (atMs - performance.now()) / 1000;
    if (t < a.currentTime) t = a.currentTime;
    if (t < BW.lastToneAt) t = BW.lastToneAt;
    BW.lastToneAt = t;
    if (hz > 0) {
      BW.oscillator.frequency.setValueAtTime(hz, t);
      BW.gain.gain.setValueAtTime(0.09, t);  // a modest volume
    } else {
      BW.gain.gain.setValueAtTime(0, t);
    }
  },

  bw_js_console: function (line) {
    var text = UTF8ToString(line);
    console.error(text);
    if (Module['onConsoleLine']) Module['onConsoleLine'](text);
  },

  bw_js_ended__deps: ['$BW'],
  bw_js_ended: function (code) {
    if (BW.gain) {
      BW.gain.gain.cancelScheduledValues(0);
      BW.gain.gain.value = 0;
    }
    Module['canvas'].style.cursor = 'default';
    if (Module['onEnded']) Module['onEnded'](code);
  },
});
