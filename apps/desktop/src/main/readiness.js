// The readiness poll that keeps the engine badge current: every 800 ms while
// the service starts or restarts, every 5 s once it is ready.
import { invoke } from "./bridge.js";
import { notify } from "./notices.js";
import { setBadge, setStatus } from "./frame.js";
import { problemLine } from "./logic/labels.js";

// The last status the service gave; the page reads its `ready`, `tier` and what is installed.
let status = {};
// The problem last put on the status line, so each one is said once and not at every poll.
let saidProblem = "";

export function lastStatus() {
  return status;
}

export async function refreshStatus() {
  try {
    const reply = await invoke("status");
    status = reply && typeof reply === "object" ? reply : {};
    setBadge(status);
    const problem = problemLine(status);
    if (problem && problem !== saidProblem) setStatus(problem, "error");
    saidProblem = problem;
    notify("status", status);
    return status.ready === true;
  } catch {
    setBadge(null);
    return false;
  }
}

export function startPoll() {
  const loop = async () => {
    const ready = await refreshStatus();
    setTimeout(loop, ready ? 5000 : 800);
  };
  loop();
}
