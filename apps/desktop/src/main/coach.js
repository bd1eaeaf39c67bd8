// The first-run walkthrough: a five-step card that runs the whole round trip
// on an invented sample.
import { $, storageGet, storageSet } from "./dom.js";
import { bridge } from "./bridge.js";
import { onNotice } from "./notices.js";
import { record } from "./usage.js";
import { buildExampleReply } from "./logic/reply.js";
import { loadDraft, runText, setTextMode, resultText } from "./text.js";

// Every value is invented but valid in form, so the detector finds each one.
const SAMPLE = [
  "Hi Marta Vidal Roca, attached is the signed deed of sale for the flat.",
  "",
  "The seller is Jordi Puig Serra, NIF 47382915V, residing at",
  "Carrer de Verdi 112, Barcelona. Please transfer the deposit to",
  "ES91 2100 0418 4502 0005 1332 and confirm to jordi.puig@example.com.",
  "Mobile: 612 345 678",
].join("\n");

const STEPS = [
  {
    title: "Try it on something real-shaped.",
    text: "A Spanish deed with a buyer, a seller, a NIF, an address, an IBAN and contact details. Every value in it is invented.",
    cta: "Load the sample",
    action: () => {
      loadDraft(SAMPLE);
      setTextMode("mask");
    },
  },
  {
    title: "Anonymize it.",
    text: "Each identifier gets a bar drawn over it and comes back as a token. What was taken lands in the mapping on the right.",
    cta: "Anonymize",
    action: () => {
      runText();
    },
  },
  {
    title: "That is what you paste into the model.",
    text: "Copy it into ChatGPT, Claude or anything else. The model reasons over the tokens and never sees a real name.",
    cta: "Copy, and show me a reply",
    action: () => {
      const masked = resultText();
      bridge()
        .clipboard.writeText(masked)
        .catch(() => {});
      loadDraft(buildExampleReply(masked));
      setTextMode("unmask");
    },
  },
  {
    title: "An example reply, written for this walkthrough.",
    text: "Oskra makes no network calls, so it did not send anything to a model. This stands in for the answer one would give, carrying the same tokens back. Restore it.",
    cta: "De-anonymize",
    action: () => {
      runText();
    },
  },
  {
    title: "The names came back, and the answer still works.",
    text: "That is the whole loop. The model did useful work on protected text, and the mapping put the real values back on your machine.",
    cta: "Got it",
    action: () => endCoach(),
  },
];

let index = 0;

function paint() {
  const step = STEPS[index];
  $("coachStep").textContent = `step ${index + 1} of 5`;
  $("coachTitle").textContent = step.title;
  $("coachText").textContent = step.text;
  $("coachGo").textContent = step.cta;
}

function show(i) {
  index = i;
  paint();
}

export function startCoach() {
  if (storageGet("oskra.coach") === "done") return;
  show(0);
  $("coach").hidden = false;
}

function endCoach() {
  storageSet("oskra.coach", "done");
  $("coach").hidden = true;
  record({ op: "coach", phase: "end", step: index });
}

function coachAdvance(what) {
  const card = $("coach");
  if (!card || card.hidden) return;
  if (what === "mask" && index === 1) show(2);
  else if (what === "unmask" && index === 3) show(4);
}

export function wireCoach() {
  // A step that asked for a run moves on once the run has done its work.
  onNotice("text-processed", coachAdvance);
  $("coachGo").addEventListener("click", () => {
    const at = index;
    record({ op: "coach", phase: "step", step: at });
    STEPS[at].action();
    if (at !== 1 && at !== 3 && at !== 4) show(at + 1);
  });
  $("coachSkip").addEventListener("click", () => {
    record({ op: "coach", phase: "skip", step: index });
    endCoach();
  });
}
