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
        # A null sink with nothing playing renders in blocks of seconds, so its monitor hands
        # the recorder nothing for long stretches and the start of a sound can fall between
        # blocks. A silent stream with a short latency keeps it rendering in real time, as a
        # sound card does; adding zeros leaves the program's samples as they are.
        silence = subprocess.Popen(
            ["pacat", "--playback", "-d", SINK, "--format=s16le", "--rate=44100", "--channels=1", "--raw",
             "--latency-msec=20", "/dev/zero"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        s._helpers.append(silence)
        wait_until(lambda: "RUNNING" in (self.pactl("list", "short", "sinks") or ""), 30, what="the silent stream")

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
        # The monitor hands a new recorder its first samples only after a second or more; the
        # case starts once 100 ms of them have arrived, so that nothing played is missed.
        wait_until(lambda: os.path.getsize(self.recording_path) >= 2 * 4410, 30, what="the recorder's first samples")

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


BLOCK = 441  # 10 ms
HEAD = 2205  # a server may drop the first few milliseconds of a stream that starts the sink


def normalised(a, b):
    energy = math.sqrt(sum(v * v for v in a) * sum(v * v for v in b))
    return sum(x * y for x, y in zip(a, b)) / energy if energy else 0.0


def energies(samples):
    return [sum(v * v for v in samples[i:i + BLOCK]) for i in range(0, len(samples) - BLOCK + 1, BLOCK)]


def alignment(recording, sound):
    """Where the sound starts in the recording: first by the energy of 10 ms blocks (its head
    left out), then to the sample by cross-correlation of 2048 samples from its middle."""
    skip = HEAD // BLOCK
    heard, made = energies(recording), energies(sound)[skip:]
    block = max(range(len(heard) - len(made) - skip + 1),
                key=lambda k: normalised(heard[k + skip:k + skip + len(made)], made))
    chunk = sound[len(sound) // 2:len(sound) // 2 + 2048]
    first = max(0, block * BLOCK - BLOCK)
    return max(range(first, block * BLOCK + BLOCK + 1),
               key=lambda at: normalised(recording[at + len(sound) // 2:at + len(sound) // 2 + len(chunk)], chunk))


def check_heard(server, sound, what):
    recording = server.wait_sound(len(sound))
    at = alignment(recording, sound)
    value = normalised(recording[at + HEAD:at + len(sound)], sound[HEAD:])
    check(value > 0.95, "%s not in the recording: correlation %.3f from sample %d" % (what, value, at))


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
        check(not program.errors(), program.stderr())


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
