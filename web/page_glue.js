// The machine's side of the page: what frontends/web_frontend.cpp calls. Everything
// here hands over to Module.page, the page's own object (index.html), which owns the canvas,
// the keyboard queue and the timers.
mergeInto(LibraryManager.library, {
  // A view of the program's picture, not a copy: the canvas copies it when it is put.
  page_present: function (rgba, width, height) {
    Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width,
                        height);
  },
  page_retrace: function (machineUs) {
    Module.page.retrace(machineUs);
  },
  page_machine_event: function (kind, machineUs, value, data, size) {
    Module.page.machineEvent(kind, machineUs, value, HEAPU8.slice(data, data + size));
  },
  page_take_key: function () {
    return Module.page.takeKey();
  },
  page_restart_requested: function () {
    return Module.page.takeRestart() ? 1 : 0;
  },
  page_program_end: function (status) {
    Module.page.programEnd(status);
  },
  // Both return to the browser's event loop and resume the program later (Asyncify).
  page_sleep: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.sleep(milliseconds, wakeUp);
    });
  },
  page_wait_restart: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.waitRestart(wakeUp);
    });
  },
});
