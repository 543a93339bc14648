// The backend the application talks to. `make run` and the desktop host replace this file with
// the address and publishable key of the backend they start or are pointed at.
window.VELORA_CONFIG = {
  supabaseUrl: "http://127.0.0.1:8787",
  supabaseKey: "",
  oauthRedirect: "",
};
