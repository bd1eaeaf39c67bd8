// The one copy of the main window's page state.
export const S = {
  lastStatus: {},
  ready: false,
  downloading: false,
  downloadOrigin: "onboard",
  onboardEngine: "full",
  persistMappings: false,
  devMode: false,
  menubarOnly: false,
  mappingId: null,
};
