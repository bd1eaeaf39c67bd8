// The page's only way to the native side.
export function bridge() {
  const b = window.oskra;
  if (!b) throw "bridge unavailable";
  return b;
}

/** invoke that always rejects with a plain string. */
export async function invoke(cmd, args = {}) {
  try {
    return await bridge().invoke(cmd, args);
  } catch (e) {
    throw typeof e === "string" ? e : String(e?.message ?? e);
  }
}

/** The dialog plug-in's folder picker: one folder, or null when cancelled. */
export async function pickFolder(title) {
  const picked = await bridge().dialog.open({ directory: true, multiple: false, title });
  return typeof picked === "string" && picked !== "" ? picked : null;
}
