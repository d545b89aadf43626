// The few WASI calls the tool makes, for a browser: its arguments, the clock, and
// standard output and error handed to callbacks. Nothing else is offered; an unknown call
// answers ENOSYS.

const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;
const ERRNO_SPIPE = 70;

// Thrown by proc_exit to unwind the program; run() turns it into the exit status.
class ProcessExit {
  constructor(status) {
    this.status = status;
  }
}

// Runs one instance of `module` with `args` (argv[0] included). `write(fd, bytes)` takes
// every byte written to descriptor 1 or 2; `bytes` is a view into the program's memory,
// valid only during the call. Returns the exit status.
export function runWasi(module, args, write) {
  let memory = null;
  const bytes = () => new Uint8Array(memory.buffer);
  const view = () => new DataView(memory.buffer);
  const encoded = args.map((arg) => new TextEncoder().encode(`${arg}\0`));

  const calls = {
    args_sizes_get(countAt, sizeAt) {
      view().setUint32(countAt, encoded.length, true);
      view().setUint32(sizeAt, encoded.reduce((sum, arg) => sum + arg.length, 0), true);
      return ERRNO_SUCCESS;
    },
    args_get(pointersAt, textAt) {
      let at = textAt;
      encoded.forEach((arg, i) => {
        view().setUint32(pointersAt + 4 * i, at, true);
        bytes().set(arg, at);
        at += arg.length;
      });
      return ERRNO_SUCCESS;
    },
    clock_time_get(clockId, precision, timeAt) {
      const milliseconds = clockId === 0 ? Date.now() : performance.timeOrigin + performance.now();
      view().setBigUint64(timeAt, BigInt(Math.round(milliseconds * 1e3)) * 1000n, true);
      return ERRNO_SUCCESS;
    },
    fd_write(fd, iovsAt, iovsCount, writtenAt) {
      if (fd !== 1 && fd !== 2) return ERRNO_BADF;
      let written = 0;
      for (let i = 0; i < iovsCount; i++) {
        const base = view().getUint32(iovsAt + 8 * i, true);
        const length = view().getUint32(iovsAt + 8 * i + 4, true);
        write(fd, bytes().subarray(base, base + length));
        written += length;
      }
      view().setUint32(writtenAt, written, true);
      return ERRNO_SUCCESS;
    },
    fd_seek() {
      return ERRNO_SPIPE;
    },
    fd_close(fd) {
      return fd <= 2 ? ERRNO_SUCCESS : ERRNO_BADF;
    },
    proc_exit(status) {
      throw new ProcessExit(status);
    },
  };
  const imports = {
    wasi_snapshot_preview1: new Proxy(calls, {
      get: (target, name) => target[name] ?? (() => ERRNO_NOSYS),
    }),
  };
  const instance = new WebAssembly.Instance(module, imports);
  memory = instance.exports.memory;
  try {
    instance.exports._start();
    return 0;
  } catch (ending) {
    if (ending instanceof ProcessExit) return ending.status;
    throw ending;
  }
}
