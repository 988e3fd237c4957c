// The data folder /velomir kept in IndexedDB (Emscripten's IDBFS): loaded before main() runs, copied
// back after the writes the game keeps, and the page's `velomir.saves` and `velomir.saveProblem`.
// Linked with `--js-library WebSave.js -lidbfs.js`; WebSave.cpp is its one caller.
mergeInto(LibraryManager.library, {
  // The page's files live in memory, and what the game keeps is copied out to IndexedDB after each
  // kept write (below). Emscripten's own fsync would instead copy the whole folder out from inside
  // the write (SQLite's commit), suspending it with ASYNCIFY, which only the frame's end may do:
  // here an fsync has nothing left to do.
  fd_sync: function(fd) {
    return 0;
  },

  $VelomirSave__deps: ['$FS', '$IDBFS'],
  $VelomirSave__postset: 'addOnPreRun(VelomirSave.load);',
  $VelomirSave: {
    folder: '/velomir',
    // A browser that neither answers nor refuses (some private modes leave the request pending)
    // must not keep the game from starting.
    loadDeadlineMs: 10000,
    noted: 0,     // writes noted by the game
    keptUpTo: 0,  // of which every one is in IndexedDB
    saves: 0,     // copies completed
    inFlight: false,
    scheduled: false,
    usable: true, // false once the folder could not be loaded: nothing is ever copied out then
    problem: null,
    report: 0,    // the game's function that logs the problem, once it has one
    reported: false,

    page: function() {
      if (typeof globalThis.velomir != 'object' || globalThis.velomir === null) globalThis.velomir = {};
      return globalThis.velomir;
    },

    publish: function() {
      var page = VelomirSave.page();
      page.saves = VelomirSave.saves;
      page.saveProblem = VelomirSave.problem;
    },

    describe: function(error) {
      if (!error) return 'IndexedDB refused';
      if (typeof error == 'string') return error;
      if (error.name && error.message) return error.name + ': ' + error.message;
      if (error.target && error.target.error) return VelomirSave.describe(error.target.error);
      return String(error.message || error);
    },

    // Once: the page shows it, and the game logs it (now, or when it asks to be told).
    fail: function(error) {
      if (VelomirSave.problem !== null) return;
      VelomirSave.problem = VelomirSave.describe(error);
      VelomirSave.publish();
      if (typeof document == 'object' && document.body) {
        var note = document.createElement('div');
        note.id = 'velomir-save-problem';
        note.setAttribute('role', 'status');
        note.textContent = 'Progress cannot be kept in this browser (' + VelomirSave.problem + ').';
        note.style.cssText = 'position:fixed;left:0;right:0;bottom:0;padding:6px 10px;z-index:10;' +
          'background:rgba(120,30,20,.85);color:#fff;font:14px sans-serif;text-align:center;pointer-events:none';
        document.body.appendChild(note);
      }
      VelomirSave.tell();
    },

    tell: function() {
      if (VelomirSave.problem === null || !VelomirSave.report || VelomirSave.reported) return;
      VelomirSave.reported = true;
      wasmTable.get(VelomirSave.report)();
    },

    load: function() {
      VelomirSave.publish();
      // A phone puts the page away without waiting for the next turn: copy out what is waiting now.
      if (typeof document == 'object') {
        document.addEventListener('visibilitychange', function() {
          if (document.visibilityState == 'hidden' && VelomirSave.scheduled) VelomirSave.copyOut();
        });
      }
      FS.mkdir(VelomirSave.folder);
      FS.mount(IDBFS, {}, VelomirSave.folder);
      addRunDependency('velomir-save');
      var settled = false;
      function done(error) {
        if (settled) return;
        settled = true;
        clearTimeout(deadline);
        if (error) {
          VelomirSave.usable = false;
          VelomirSave.fail(error);
        }
        removeRunDependency('velomir-save');
      }
      var deadline = setTimeout(function() {
        done('IndexedDB did not answer within ' + VelomirSave.loadDeadlineMs / 1000 + ' s');
      }, VelomirSave.loadDeadlineMs);
      // IDBFS aborts the whole program when it finds no IndexedDB: look first.
      var available = (typeof indexedDB != 'undefined' && indexedDB) ||
        (typeof window == 'object' && (window.indexedDB || window.mozIndexedDB || window.webkitIndexedDB));
      if (!available) return done('this browser has no IndexedDB');
      try {
        FS.syncfs(true, done);
      } catch (e) {
        done(e);
      }
    },

    // On the browser's next turn, so that everything the frame writes goes in one copy.
    schedule: function() {
      if (!VelomirSave.usable || VelomirSave.inFlight || VelomirSave.scheduled) return;
      VelomirSave.scheduled = true;
      setTimeout(VelomirSave.copyOut, 0);
    },

    copyOut: function() {
      if (!VelomirSave.scheduled) return; // already copied out by the page being put away
      VelomirSave.scheduled = false;
      VelomirSave.inFlight = true;
      var upTo = VelomirSave.noted;
      function done(error) {
        VelomirSave.inFlight = false;
        if (error) {
          // A full quota may clear: later writes try again, but this one is not kept.
          VelomirSave.fail(error);
        } else {
          VelomirSave.keptUpTo = upTo;
          VelomirSave.saves++;
          VelomirSave.publish();
        }
        if (VelomirSave.noted > upTo) VelomirSave.schedule();
      }
      try {
        FS.syncfs(false, done);
      } catch (e) {
        done(e);
      }
    },
  },

  velomir_save_written__deps: ['$VelomirSave'],
  velomir_save_written: function() {
    VelomirSave.noted++;
    VelomirSave.schedule();
  },

  velomir_save_kept__deps: ['$VelomirSave'],
  velomir_save_kept: function() {
    return VelomirSave.usable && VelomirSave.keptUpTo == VelomirSave.noted ? 1 : 0;
  },

  velomir_save_count__deps: ['$VelomirSave'],
  velomir_save_count: function() {
    return VelomirSave.saves;
  },

  velomir_save_problem__deps: ['$VelomirSave'],
  velomir_save_problem: function(buffer, size) {
    if (VelomirSave.problem === null) return 0;
    stringToUTF8(VelomirSave.problem, buffer, size);
    return 1;
  },

  velomir_save_on_problem__deps: ['$VelomirSave'],
  velomir_save_on_problem: function(report) {
    VelomirSave.report = report;
    VelomirSave.tell();
  },
});
