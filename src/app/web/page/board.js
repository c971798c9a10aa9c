// The daily board from the page. After a daily match the results offer "Put my result on
// today's board" (off until the player turns it on, then remembered); an entry is the match's
// replay, the chosen name and a random id this device keeps, nothing else. An entry that cannot
// be sent (offline, the board away) waits in localStorage and goes on the next visit. The
// board's address is the deployment's: board.json beside the page, {"url": "https://..."}
// ("" for the page's own origin). Without it the page plays as it always did.
(function () {
  "use strict";
  var CONSENT = "tiltyard.board.consent";  // "1" on, "0" off; missing: never asked (off)
  var PLAYER = "tiltyard.board.player";
  var PENDING = "tiltyard.board.pending";  // [{day, body}] waiting to be sent
  var SENT = "tiltyard.board.sent";        // {day: entry id} the last entry sent for a day
  var address = null;
  var panel, rows, choice, note, current = null;
  var asked = {};  // the game's last word of each kind, told again once the board's address is known

  function read(key, otherwise) {
    try {
      var value = JSON.parse(localStorage.getItem(key));
      return value === null ? otherwise : value;
    } catch (error) {
      return otherwise;
    }
  }
  function write(key, value) {
    try {
      localStorage.setItem(key, JSON.stringify(value));
      return true;
    } catch (error) {
      console.warn("tiltyard: the board's entry cannot be kept (" + error.message + ")");
      return false;
    }
  }
  function playerId() {
    var id = read(PLAYER, "");
    if (!/^[A-Za-z0-9_-]{8,64}$/.test(id)) {
      var bytes = new Uint8Array(16);
      crypto.getRandomValues(bytes);
      id = Array.prototype.map.call(bytes, function (b) { return (b + 256).toString(16).slice(1); }).join("");
      write(PLAYER, id);
    }
    return id;
  }
  function api(path, options) {
    return fetch(address + "/api/daily/" + path, options).then(function (response) {
      return response.json().catch(function () { return {}; }).then(function (body) {
        return { status: response.status, body: body };
      });
    });
  }

  function ordinal(n) {
    var tens = n % 100, ones = n % 10;
    var suffix = tens >= 11 && tens <= 13 ? "th" : ones === 1 ? "st" : ones === 2 ? "nd" : ones === 3 ? "rd" : "th";
    return n + suffix;
  }
  function line(entry, mine) {
    var row = document.createElement("li");
    row.className = mine ? "mine" : "";
    row.dataset.id = String(entry.id);
    row.textContent = entry.place + ". " + entry.name + " \u2014 " + ordinal(entry.rank) + ", " + entry.points +
      (entry.points === 1 ? " point" : " points") + (entry.verified ? " \u2713 verified" : "");
    return row;
  }
  function say(text) { note.textContent = text; }

  // The day's top ten and, below them, the player's neighbours when the entry is further down.
  function showBoard(day, mine) {
    var top = api(day + "/top?n=10");
    var around = mine ? api(day + "/around/" + mine + "?n=2") : Promise.resolve(null);
    return Promise.all([top, around]).then(function (answers) {
      rows.textContent = "";
      var shown = {};
      (answers[0].body.entries || []).forEach(function (e) {
        shown[e.id] = true;
        rows.appendChild(line(e, e.id === mine));
      });
      var near = answers[1] && answers[1].body.entries ? answers[1].body.entries : [];
      var gap = near.filter(function (e) { return !shown[e.id]; });
      if (gap.length) {
        var dots = document.createElement("li");
        dots.textContent = "\u2026";
        rows.appendChild(dots);
        gap.forEach(function (e) { rows.appendChild(line(e, e.id === mine)); });
      }
      if (!rows.children.length) {
        var none = document.createElement("li");
        none.textContent = "No verified entries yet.";
        rows.appendChild(none);
      }
      panel.dataset.loaded = "1";
    }).catch(function () { say("The board cannot be reached just now."); });
  }

  // Waits for the board's verdict on the entry, then shows the board around it.
  function follow(day, id, tries) {
    return api(day + "/entries/" + id).then(function (answer) {
      var e = answer.body;
      if (e.status === "verified") {
        say("Your entry is verified: " + ordinal(e.place) + " on the board.");
        panel.dataset.entry = "verified";
        return showBoard(day, id);
      }
      if (e.status === "refused") {
        say("The board refused your entry: " + e.reason);
        panel.dataset.entry = "refused";
        return showBoard(day, null);
      }
      say("Your entry is waiting to be verified\u2026");
      if (tries > 0) return new Promise(function (done) { setTimeout(done, 1000); }).then(function () { return follow(day, id, tries - 1); });
    }).catch(function () { say("The board cannot be reached just now; your entry is kept there."); });
  }

  // Sends what waits, oldest first; what the network could not take stays for the next visit.
  function sendWaiting() {
    if (address === null) return Promise.resolve();
    var waiting = read(PENDING, []);
    if (!waiting.length) return Promise.resolve();
    var first = waiting[0];
    return api(first.day + "/entries", {
      method: "POST", headers: { "Content-Type": "application/json" }, body: first.body
    }).then(function (answer) {
      if (answer.status === 429 || answer.status >= 500) return;  // the board is busy: later
      write(PENDING, read(PENDING, []).slice(1));
      if (answer.body.id) {
        var sent = read(SENT, {});
        sent[first.day] = answer.body.id;
        write(SENT, sent);
        if (current === first.day) follow(first.day, answer.body.id, 120);
      } else if (current === first.day) {
        say("The board refused your entry: " + (answer.body.error || "HTTP " + answer.status));
      }
      return sendWaiting();
    }, function () {
      if (current) say("Offline: your entry waits and goes to the board on your next visit.");
    });
  }

  function enter(day) {
    var report = window.tiltyardReport(false);
    var replay = Module.UTF8ToString(Module._tiltyard_replay());
    if (!replay) return;
    var name = report.settings && report.settings.PlayerName ? report.settings.PlayerName : "Rider";
    // The replay goes as the game wrote it: a round trip through the page's numbers would turn a
    // -0.0 into 0 and the board's replay would end differently.
    var body = '{"name":' + JSON.stringify(name) + ',"player":' + JSON.stringify(playerId()) + ',"replay":' + replay + "}";
    var waiting = read(PENDING, []).filter(function (w) { return w.day !== day; });
    waiting.push({ day: day, body: body });
    if (!write(PENDING, waiting)) return;
    say("Sending your result\u2026");
    sendWaiting();
  }

  function build() {
    panel = document.getElementById("daily-board");
    rows = panel.querySelector("ol");
    choice = panel.querySelector("input");
    note = panel.querySelector(".note");
    panel.querySelector(".close").addEventListener("click", function () { panel.classList.remove("shown", "modal"); });
    choice.addEventListener("change", function () {
      write(CONSENT, choice.checked ? "1" : "0");
      if (choice.checked && current && !read(SENT, {})[current]) enter(current);
    });
  }

  window.tiltyardBoard = {
    // A daily's results are up (`day` its date) or gone (null).
    matchEnded: function (day) {
      asked.matchEnded = [day];
      if (address === null || !panel) return;
      current = day;
      panel.classList.remove("modal");
      panel.classList.toggle("shown", Boolean(day));
      if (!day) return;
      choice.checked = read(CONSENT, "0") === "1";
      say("");
      var sent = read(SENT, {})[day];
      if (choice.checked && !sent) enter(day);
      else if (sent) follow(day, sent, 120);
      else showBoard(day, null);
    },
    // The start scene's Daily button is on the screen: today's board behind it.
    dailyOffered: function (shown, day) {
      asked.dailyOffered = [shown, day];
      var open = document.getElementById("daily-board-open");
      if (address === null || !open) return;
      open.classList.toggle("shown", shown);
      open.onclick = function () {
        current = day;
        panel.classList.add("shown", "modal");
        say("");
        var sent = read(SENT, {})[day];
        choice.checked = read(CONSENT, "0") === "1";
        showBoard(day, sent || null);
      };
      if (!shown && panel.classList.contains("modal")) panel.classList.remove("shown", "modal");
    }
  };

  document.addEventListener("DOMContentLoaded", build);
  if (document.readyState !== "loading") build();
  fetch("board.json", { cache: "no-cache", credentials: "same-origin" }).then(function (response) {
    return response.ok ? response.json() : null;
  }).then(function (setting) {
    if (setting && typeof setting.url === "string" && /^(https?:\/\/[^\s]+)?$/.test(setting.url)) {
      address = setting.url.replace(/\/+$/, "");
      ["dailyOffered", "matchEnded"].forEach(function (what) {
        if (asked[what]) window.tiltyardBoard[what].apply(null, asked[what]);
      });
      sendWaiting();
    }
  }).catch(function () {});
})();
