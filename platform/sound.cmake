# Tunes: the file-header choice, MIDI through FluidSynth with a General MIDI
# sound font (rendered offline or played on the sound device).
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
dash_library(platform_sound SOURCES sound/Tune.cpp LIBS platform_base PkgConfig::FLUIDSYNTH)
