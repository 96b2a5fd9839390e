// The web host's side in the page (see web.cpp): what the C++ calls by name.
// `Module.gridfall` is the object that the page (index.html) hands to each
// instance of the game: its canvas and stage, opened() and finished(). The
// host keeps its own state there too: the wait in progress (wake, sleeping),
// the animation frame asked for, the page's request to stop (stopAsked), and
// what it reports (status).
//
// The game runs in short bursts, each a task of the browser's: a timer or a
// key wakes it (Asyncify winds its stack up again), it plays on to its next
// wait and sleeps (the stack is unwound). An animation frame does not wake
// it: it calls the host's refresh (gridfall_refresh), which draws and never
// waits.
mergeInto(LibraryManager.library, {
  // Sets up the picture: the game draws its 320 x 200 pixels on a canvas of
  // that size (`source`, which screenshots save); each refresh copies the
  // rows that changed onto the canvas on the page, each CGA pixel a block of
  // whole device pixels, which CSS then smooths down to its place (see
  // web_place).
  web_open: function(watching) {
    const page = Module["gridfall"];
    if (!page || !page.canvas) return 0;
    page.source = page.source || document.createElement("canvas");
    page.source.width = 320;
    page.source.height = 200;
    page.sourceContext = page.source.getContext("2d", {alpha: false});
    page.context = page.canvas.getContext("2d", {alpha: false, desynchronized: true});
    if (!page.context || !page.sourceContext) return 0;
    page.image = null;
    page.wake = null;
    page.sleeping = null;
    page.frameAsked = false;
    page.frameAt = -1;
    page.frameDue = false;
    page.stopAsked = page.stopAsked || false;
    page.watching = !!watching;
    page.keyWait = false;
    page.module = Module;
    page.present = function(top, bottom) {
      const c = page.canvas, down = c.height / 200, n = bottom - top;
      if (page.crt) {
        // Across, the picture is smoothed to the canvas's width, each lit
        // pixel glowing into its neighbours; down, each row is copied to its
        // whole number of device rows, and the last of them is the scan
        // line, dark but for a little of the row's glow.
        const crt = page.crt;
        crt.context.imageSmoothingEnabled = true;
        crt.context.drawImage(page.source, 0, top, 320, n, 0, top, c.width, n);
        page.context.imageSmoothingEnabled = false;
        page.context.drawImage(crt.canvas, 0, top, c.width, n, 0, top * down, c.width, n * down);
        if (crt.lines) {
          page.context.fillStyle = crt.lines;
          page.context.fillRect(0, top * down, c.width, n * down);
        }
        return;
      }
      page.context.imageSmoothingEnabled = false;
      page.context.drawImage(page.source, 0, top, 320, n,
                             0, top * down, c.width, n * down);
    };
    if (page.opened) page.opened(!!watching);
    return 1;
  },

  // Sleeps until `ms` milliseconds have passed (never, when negative) or
  // until something wakes the game: a key, the tab shown or hidden, the page
  // asking it to stop, or, from `frame` milliseconds on (when not negative),
  // the first animation frame. Asyncify unwinds the game's stack meanwhile
  // and winds it up again afterwards, always from a task of its own: a wake
  // can come from inside the game's code (its key handler).
  web_sleep: function(ms, frame) {
    const page = Module["gridfall"];
    return Asyncify.handleSleep(wakeUp => {
      let timer = 0;
      page.sleeping = ms;
      page.frameAt = frame >= 0 ? performance.now() + frame : -1;
      page.wake = () => {
        clearTimeout(timer);
        page.wake = null;
        page.sleeping = null;
        page.frameAt = -1;
        queueMicrotask(wakeUp);
      };
      if (ms >= 0) timer = setTimeout(page.wake, ms);
    });
  },

  // The end of a run stopped inside the game (web.cpp): a sleep that never
  // ends. The game's stack is unwound once more and never wound up again.
  web_park: function() {
    return Asyncify.handleSleep(() => {});
  },

  web_wake: function() {
    const page = Module["gridfall"];
    if (page.wake) page.wake();
  },

  // Asks for the next animation frame. It wakes the game when the game
  // sleeps until a frame and its moment has come (the game then refreshes
  // the display at its next wait); otherwise it refreshes the display, and
  // asks for the next frame while the game waits for one.
  web_ask_frame__deps: ['$askFrame'],
  web_ask_frame: function() {
    askFrame(Module["gridfall"]);
  },
  $askFrame: function(page) {
    if (page.frameAsked) return;
    page.frameAsked = true;
    requestAnimationFrame(() => {
      page.frameAsked = false;
      if (page.wake && page.frameAt >= 0 && performance.now() >= page.frameAt) {
        page.frameDue = true;
        page.wake();
        return;
      }
      _gridfall_refresh();
      if (page.wake && page.frameAt >= 0) askFrame(page);
    });
  },

  // Whether an animation frame woke the game; it is then shown.
  web_frame_due: function() {
    const page = Module["gridfall"];
    const due = page.frameDue;
    page.frameDue = false;
    return due ? 1 : 0;
  },

  // The game's clock holds while the tab is hidden, while the page says
  // that its player cannot play (`held`: the keyboard is elsewhere), and
  // while the player has paused the game (`paused`).
  web_hidden: function() {
    const page = Module["gridfall"];
    return document.hidden || page.held || page.paused ? 1 : 0;
  },

  // The player has paused the game: the keys that come meanwhile are let go.
  web_paused: function() {
    return Module["gridfall"].paused ? 1 : 0;
  },

  // Whether the game waits for a key that has not come: the page offers the
  // speed digits meanwhile, and a tap on the picture ends the wait.
  web_key_wait: function(waiting) {
    const page = Module["gridfall"];
    page.keyWait = !!waiting;
    if (page.keyWaitChanged) page.keyWaitChanged(page.keyWait);
  },

  // The player's pause key, as the player's key map has it (web.cpp).
  web_pause_key: function() {
    const page = Module["gridfall"];
    if (page.pauseKey) page.pauseKey();
  },

  // The player's own keys are wrong (`why`): the game plays with the usual.
  web_keys_refused: function(why) {
    const page = Module["gridfall"];
    if (page.keysRefused) page.keysRefused(UTF8ToString(why));
  },

  web_stop_asked: function() {
    return Module["gridfall"].stopAsked ? 1 : 0;
  },

  // Rows `top` to `bottom` (not included) of the RGBA picture at `pixels`
  // go on the 320 x 200 canvas and from there on the page's canvas. The
  // picture is read where it is in the memory of the game, which moves when
  // that memory grows.
  web_draw: function(pixels, top, bottom) {
    const page = Module["gridfall"];
    if (!page.image || page.image.data.buffer !== HEAPU8.buffer ||
        page.image.data.byteOffset !== pixels) {
      page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 320 * 200 * 4), 320);
    }
    page.sourceContext.putImageData(page.image, 0, 0, 0, top, 320, bottom - top);
    page.present(top, bottom);
  },

  // The text mode: the picture goes.
  web_blank: function() {
    const page = Module["gridfall"];
    page.sourceContext.fillStyle = "#000";
    page.sourceContext.fillRect(0, 0, 320, 200);
    page.present(0, 200);
  },

  // What the host is doing, for the page and its tests: key waits and key
  // tests so far, whether it waits for a key with nothing left to show,
  // whether the hidden tab holds the game.
  web_report: function(keyWaits, keyTests, idle, hidden) {
    const page = Module["gridfall"], status = page.status || (page.status = {});
    status.keyWaits = keyWaits;
    status.keyTests = keyTests;
    status.idle = !!idle;
    status.hidden = !!hidden;
  },

  web_finished: function(frames) {
    const page = Module["gridfall"];
    page.wake = null;
    page.sleeping = null;
    if (page.finished) page.finished(frames);
  },

  // The page's video of a run (film.cpp): `Module.gridfall.film` (film.js)
  // takes the frames, each the I420 planes at `planes`. A film that is
  // behind, or that has not given the browser its thread for a while, has
  // the game sleep until it is ready; one given up never wakes it again.
  web_film_open: function(width, height, rate) {
    const film = Module["gridfall"] && Module["gridfall"].film;
    if (!film) return 0;
    film.module = Module;
    return film.open(width, height, rate) ? 1 : 0;
  },
  web_film_frame: function(planes, frame, changed) {
    const film = Module["gridfall"].film;
    if (Asyncify.state === Asyncify.State.Normal &&
        !film.frame(HEAPU8.subarray(planes, planes + film.size), frame, !!changed)) {
      return;
    }
    return Asyncify.handleSleep(wakeUp => film.ready(wakeUp));
  },
  web_film_close: function(frames) {
    Module["gridfall"].film.close(frames);
  },
  web_film_drop: function() {
    const film = Module["gridfall"] && Module["gridfall"].film;
    if (film) film.drop();
  },

  // The stage's size in the display's pixels, and the picture's place in it
  // (platform/hosts/shared/fit.h): the largest 4 : 3 that fits. The canvas
  // holds the picture scaled up by the whole numbers nearest that size, every
  // CGA pixel a block of the same size, and the browser smooths it, down or a
  // little up, to the place: a display pixel across the edge of two CGA
  // pixels mixes their colours, so that every row and every column of the
  // picture comes out the same height and width, as the window's sharp
  // scaling has them. (The nearest rather than the next whole number above:
  // as sharp, and at 2.4 times, say, a canvas of a third fewer pixels for the
  // browser to copy out at every refresh.)
  web_stage_width: function() {
    return Math.floor(Module["gridfall"].stage.getBoundingClientRect().width * devicePixelRatio);
  },
  web_stage_height: function() {
    return Math.floor(Module["gridfall"].stage.getBoundingClientRect().height * devicePixelRatio);
  },
  //
  // In the crt look (`look` is "crt") the canvas is the place's own device
  // pixels across, and each CGA row the same whole number of device rows,
  // as many as fit, the picture's height that many times 200, centred in
  // the place; present() draws the look into it. Under 400 device rows a
  // CGA row is one device row, with no room for a scan line.
  web_place: function(x, y, w, h) {
    const page = Module["gridfall"], canvas = page.canvas, style = canvas.style;
    const css = v => (v / devicePixelRatio) + "px";
    // (A place under 200 device rows is shown as sharp shows it.)
    const crt = page.look === "crt" && h >= 200;
    const rows = Math.max(1, Math.floor(h / 200));
    if (crt) {
      y += Math.floor((h - 200 * rows) / 2);
      h = 200 * rows;
    }
    style.left = css(x);
    style.top = css(y);
    style.width = css(w);
    style.height = css(h);
    const width = crt ? w : 320 * Math.max(1, Math.round(w / 320));
    const height = crt ? h : 200 * Math.max(1, Math.round(h / 200));
    if (canvas.width === width && canvas.height === height && !!page.crt === crt) return;
    canvas.width = width;
    canvas.height = height;
    page.crt = null;
    if (crt) {
      const across = document.createElement("canvas");
      across.width = width;
      across.height = 200;
      let lines = null;
      if (rows >= 2) {
        // One CGA row's device rows: the last a scan line.
        const row = document.createElement("canvas");
        row.width = 1;
        row.height = rows;
        const r = row.getContext("2d");
        r.fillStyle = "rgba(0, 0, 0, 0.7)";
        r.fillRect(0, rows - 1, 1, 1);
        lines = page.context.createPattern(row, "repeat");
      }
      page.crt = { canvas: across, context: across.getContext("2d", {alpha: false}), lines };
    }
    if (page.present) page.present(0, 200);
  },
});
