// The About window: what the product is, this installation's version and
// engine, and the masking device playing on a sample line.
import { aboutEngineText, themePin } from "../main/logic/labels.js";

const $ = (id) => document.getElementById(id);

function applyTheme() {
  let stored = null;
  try {
    stored = window.localStorage.getItem("oskra.theme");
  } catch {
    /* follow the system */
  }
  const pin = themePin(stored);
  if (pin) document.documentElement.setAttribute("data-theme", pin);
  else document.documentElement.removeAttribute("data-theme");
}

function paintToken(label, token) {
  const open = document.createElement("span");
  open.className = "brk";
  open.textContent = "⟦";
  const close = document.createElement("span");
  close.className = "brk";
  close.textContent = "⟧";
  label.replaceChildren(open, token.slice(1, -1), close);
}

async function paintFacts(bridge) {
  bridge.app.version().then(
    (v) => {
      $("aboutVersion").textContent = String(v);
    },
    () => {
      $("aboutVersion").textContent = "unknown";
    },
  );
  bridge.invoke("status").then(
    (r) => {
      $("aboutEngine").textContent = aboutEngineText(r && typeof r === "object" ? r : {});
    },
    () => {
      $("aboutEngine").textContent = aboutEngineText(null);
    },
  );
}

function startDemo() {
  const line = $("aboutDemo");
  if (!line || window.matchMedia?.("(prefers-reduced-motion: reduce)").matches) return;
  const toks = [...line.querySelectorAll(".tok")];
  if (!toks.length) return;
  let masked = true;
  const flip = () => {
    masked = !masked;
    toks.forEach((t, i) => t.style.setProperty("--d", `${i * 130}ms`));
    line.classList.remove("playing");
    void line.offsetWidth;
    line.classList.add("playing");
    toks.forEach((t, i) =>
      setTimeout(
        () => {
          const label = t.querySelector(".tok-t");
          if (masked) paintToken(label, t.dataset.token);
          else label.replaceChildren(t.dataset.plain);
        },
        i * 130 + 310,
      ),
    );
  };
  setTimeout(flip, 900);
  setInterval(flip, 5200);
}

function wireLinks(bridge) {
  for (const btn of document.querySelectorAll(".about-link")) {
    btn.addEventListener("click", () => {
      const url = btn.dataset.url;
      bridge.openUrl(url).catch((e) => console.warn("[oskra-about] could not open", url, e));
    });
  }
}

async function fit(bridge) {
  try {
    await document.fonts.ready;
  } catch {
    /* measure with what is there */
  }
  const about = document.querySelector(".about");
  const size = () => {
    const hgt = Math.ceil(about.getBoundingClientRect().height);
    bridge.window.setSize(460, Math.max(320, Math.min(hgt, 900))).catch(() => {});
  };
  size();
  new ResizeObserver(size).observe(about);
}

// The container and the mark box are the window's drag region: a primary
// press on their own background moves the window.
function wireDrag(bridge) {
  const about = document.querySelector(".about");
  const mark = document.querySelector(".about-mark");
  about.addEventListener("mousedown", (e) => {
    if (e.button !== 0 || (e.target !== about && e.target !== mark)) return;
    bridge.window.startDragging().catch(() => {});
  });
}

applyTheme();
// A pin chosen in the main window while this one is open applies here at once.
window.addEventListener("storage", (e) => {
  if (e.key === "oskra.theme" || e.key === null) applyTheme();
});
const bridge = window.oskra;
if (bridge) {
  paintFacts(bridge);
  wireDrag(bridge);
  wireLinks(bridge);
  fit(bridge);
}
startDemo();
