"""The capture sound through a real sound server: PulseAudio with one null sink, started for the
case in the session's runtime folder, where the program finds it as it would on a desktop, and
recorded from the sink's monitor. The recording must hold the program's own synthesis."""

import array
import math
import os
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402

SETTLE = """
const settle = (promise) => promise.then((value) => ({ok: true, value: value}),
                                         (error) => ({ok: false, error: error}));
const core = window.__PICTAVO__.core;
const page = location.pathname;
const mainPage = !page.includes('preview') && !page.includes('overlay');
"""
SINK = "pictavo_test"
LOUD = 2000  # a sample this far from zero starts a sound


def synthesised(s, name):
    """The program's own samples of the sound, from the test build's writer."""
    path = os.path.join(s.root, name + ".wav")
    subprocess.run([os.environ["PICTAVO_E2E_SOUND"], name, path], check=True)
    with wave.open(path) as w:
        check((w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 44100), "WAV format")
        samples = array.array("h", w.readframes(w.getnframes()))
    return samples


def onset(samples):
    return next((i for i, v in enumerate(samples) if abs(v) > LOUD), None)


class SoundServer:
    """PulseAudio on a null sink of the sounds' own format, so that nothing is resampled."""

    def __init__(self, s):
        self.s = s
        folder = os.path.join(s.runtime, "pulse")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.socket = os.path.join(folder, "native")
        self.env = dict(s.env, PULSE_SERVER="unix:" + self.socket)
        self.recording_path = os.path.join(s.root, "recorded.raw")
        log = open(os.path.join(s.root, "pulseaudio.txt"), "wb")
        server = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--disallow-exit", "--use-pid-file=no",
             "--realtime=no", "--high-priority=no", "--log-target=stderr",
             "--load=module-null-sink sink_name=%s rate=44100 channels=1" % SINK,
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + self.socket],
            env=s.env, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
        s._helpers.append(server)
        wait_until(lambda: self.pactl("info") is not None, 30, what="the sound server")

    def pactl(self, *args):
        result = subprocess.run(["pactl"] + list(args), env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        return result.stdout if result.returncode == 0 else None

    def record(self):
        """Records the sink's monitor from now on. A short latency keeps the sink playing in
        real time, as a sound card does."""
        out = open(self.recording_path, "wb")
        self.recorder = subprocess.Popen(
            ["parec", "-d", SINK + ".monitor", "--format=s16le", "--rate=44100", "--channels=1", "--raw",
             "--latency-msec=20"], env=self.env, stdout=out, stderr=subprocess.DEVNULL, start_new_session=True)
        self.s._helpers.append(self.recorder)
        wait_until(lambda: (self.pactl("list", "short", "source-outputs") or "").strip(), 30, what="the recorder")

    def recorded(self):
        with open(self.recording_path, "rb") as f:
            data = f.read()
        return array.array("h", data[:len(data) // 2 * 2])

    def wait_sound(self, length, timeout=30):
        """The recording, once it holds a loud start and `length` samples after it."""
        def enough():
            samples = self.recorded()
            start = onset(samples)
            return samples if start is not None and len(samples) - start >= length + 4410 else None
        return wait_until(enough, timeout, 0.2, what="a sound in the recording")


def correlation(recording, sound):
    """The best normalised correlation of the sound against the recording near where both start
    to be loud, and the sample where it lies."""
    start = onset(recording) - onset(sound)
    energy = sum(v * v for v in sound)
    best = (0.0, None)
    for offset in range(max(0, start - 64), start + 65):
        window = recording[offset:offset + len(sound)]
        if len(window) < len(sound):
            break
        heard = sum(v * v for v in window)
        if heard:
            best = max(best, (sum(a * b for a, b in zip(window, sound)) / math.sqrt(energy * heard), offset))
    return best


def check_heard(server, sound, what):
    recording = server.wait_sound(len(sound))
    value, at = correlation(recording, sound)
    check(value > 0.95, "%s not in the recording: best correlation %.3f at %r" % (what, value, at))


def full_capture_plays_the_shutter():
    script = SETTLE + """
if (mainPage) report('start', await settle(core.call_command('start_tool', {mode: 'full'})));
if (page.includes('preview')) report('preview', await settle(core.call_command('get_preview')));
"""
    with Session("sound-shutter") as s:
        shutter = synthesised(s, "shutter")
        server = SoundServer(s)
        server.record()
        program = s.start_probe(script)
        check(program.wait_report("start") == {"ok": True, "value": None}, "start_tool full")
        check(program.wait_report("preview")["ok"], "no preview after the capture")
        check_heard(server, shutter, "the shutter")
        check("Pictavo" not in program.stderr(), program.stderr())


def pop_answers_after_the_sound():
    script = SETTLE + """
if (mainPage) {
  const started = performance.now();
  const answer = await settle(core.call_command('set_capture_sound', {sound: 'pop'}));
  report('pop', {answer: answer, ms: performance.now() - started});
}
"""
    with Session("sound-pop") as s:
        pop = synthesised(s, "pop")
        server = SoundServer(s)
        server.record()
        program = s.start_probe(script)
        answer = program.wait_report("pop")
        check(answer["answer"]["ok"] and answer["answer"]["value"]["capture_sound"] == "pop", "answer %r" % answer)
        # The pop lasts 200 ms and the command answers when it has been played.
        check(answer["ms"] >= 150, "set_capture_sound answered after %.0f ms, before the pop ended" % answer["ms"])
        check_heard(server, pop, "the pop")
        check(s.settings()["capture_sound"] == "pop", "not stored")


if __name__ == "__main__":
    sys.exit(main({
        "full_capture_plays_the_shutter": full_capture_plays_the_shutter,
        "pop_answers_after_the_sound": pop_answers_after_the_sound,
    }))
