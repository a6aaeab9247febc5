// Stand-in for the shell's page script. It runs in the page before any page script, defines
// window.__PICTAVO__.core and answers every call from a table the test controls.
// harness.js puts its source text into every page and calls it there with { answers, fileBase }.
module.exports = (config) => {
  const state = {
    calls: [],
    answers: config.answers || {},
    used: {},
    held: {},
  };

  const copy = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

  // Arrays are answered in turn; the last entry repeats.
  function nextAnswer(name) {
    const entry = state.answers[name];
    if (!Array.isArray(entry)) return entry;
    const index = Math.min(state.used[name] || 0, entry.length - 1);
    state.used[name] = (state.used[name] || 0) + 1;
    return entry[index];
  }

  function settle(answer, name, resolve, reject) {
    if (answer === undefined) {
      reject('command ' + name + ' not found');
    } else if (Object.prototype.hasOwnProperty.call(answer, 'error')) {
      reject(String(answer.error));
    } else {
      resolve(answer.value === undefined ? null : copy(answer.value));
    }
  }

  window.__pictavoTest = {
    state,
    setAnswer(name, answer) {
      state.answers[name] = answer;
      state.used[name] = 0;
    },
    // Answers the oldest held call of `name`; returns whether one was waiting.
    release(name, answer) {
      const queue = state.held[name] || [];
      const waiting = queue.shift();
      if (!waiting) return false;
      settle(answer, name, waiting.resolve, waiting.reject);
      return true;
    },
    heldCount(name) {
      return (state.held[name] || []).length;
    },
  };

  window.__PICTAVO__ = {
    core: {
      call_command(name, args) {
        // The real bridge carries the arguments as JSON, so the page's objects never leak through.
        state.calls.push({ name, args: args === undefined ? {} : copy(args), at: Date.now() });
        const answer = nextAnswer(name);
        return new Promise((resolve, reject) => {
          if (answer && answer.hold) {
            (state.held[name] = state.held[name] || []).push({ resolve, reject });
            return;
          }
          const delay = (answer && answer.delay) || 0;
          if (delay > 0) setTimeout(() => settle(answer, name, resolve, reject), delay);
          else queueMicrotask(() => settle(answer, name, resolve, reject));
        });
      },
      file_url(path) {
        return config.fileBase + encodeURIComponent(String(path));
      },
    },
  };
};
