// The readiness poll that keeps the engine badge current: every 800 ms while
// the service starts or restarts, every 5 s once it is ready.
import { invoke } from "./bridge.js";
import { S } from "./state.js";
import { notify } from "./notices.js";
import { setBadge, setStatus } from "./frame.js";
import { problemLine } from "./logic/labels.js";

// The problem last put on the status line, so each one is said once and not at every poll.
let saidProblem = "";

export async function refreshStatus() {
  try {
    const reply = await invoke("status");
    S.lastStatus = reply && typeof reply === "object" ? reply : {};
    S.ready = S.lastStatus.ready === true;
    setBadge(S.lastStatus);
    const problem = problemLine(S.lastStatus);
    if (problem && problem !== saidProblem) setStatus(problem, "error");
    saidProblem = problem;
    notify("status", S.lastStatus);
    return S.ready;
  } catch {
    S.ready = false;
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
