// The browser side of platform/host/web/Host.cpp, linked as an Emscripten JS library.
mergeInto(LibraryManager.library, {
  // The page's query string as the browser gives it (percent-encoded, with its '?'); the caller
  // frees it.
  velomir_page_query__deps: ['$stringToNewUTF8'],
  velomir_page_query: function() {
    return stringToNewUTF8(window.location.search);
  },

  // Sleeps the whole call chain (ASYNCIFY) until the browser's next animation frame: the frame just
  // drawn is shown, the page's events come in, and the game goes on where it stopped.
  // SDL's audio (its own inline JS) resumes the browser's audio context on the first gesture with
  // autoResumeAudioContext and calls the mixer back through dynCall: both come in with this.
  velomir_wait_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  velomir_wait_frame: function() {
#if ASYNCIFY
    Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function() { wakeUp(); });
    });
#else
    // A build without ASYNCIFY (VELOMIR_WEB_ASYNCIFY=OFF) is for measuring its cost on headless
    // runs only: a windowed game there never hands a frame to the browser.
    abort('velomir: this build cannot show frames (built without ASYNCIFY)');
#endif
  },

  // The page's shell (tools/web/shell.html) shows these on the page and in window.velomir.
  velomir_page_refused: function(message) {
    if (Module['velomirRefused'])
      Module['velomirRefused'](UTF8ToString(message));
  },
  velomir_page_ended: function(status) {
    if (Module['velomirEnded'])
      Module['velomirEnded'](status);
  },
});
