// Links the application bundle (VELORA_UI_BUNDLE, made at build time) into read-only data.
#ifndef VELORA_UI_BUNDLE
#error "VELORA_UI_BUNDLE must name the bundle file"
#endif

__asm__(
    ".section .rodata.velora_ui,\"a\"\n"
    ".balign 16\n"
    ".global velora_ui_bundle_start\n"
    ".hidden velora_ui_bundle_start\n"
    "velora_ui_bundle_start:\n"
    ".incbin \"" VELORA_UI_BUNDLE
    "\"\n"
    ".global velora_ui_bundle_end\n"
    ".hidden velora_ui_bundle_end\n"
    "velora_ui_bundle_end:\n"
    ".byte 0\n"
    ".previous\n");
