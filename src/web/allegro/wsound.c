/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's sound output on Web Audio. The library's own mixer (and the
 * MIDI synthesiser playing through it) fills one buffer of 16-bit stereo at
 * a time; the browser asks for each from a ScriptProcessorNode on the page's
 * main thread, between the game's frames. The node feeds a gain node,
 * Module.audioOutput, on to the speakers. Until the page is allowed to play
 * (the browser's autoplay rule: a key press or a click) the context stays
 * suspended and the mixer waits. */
#include <emscripten.h>
#include <stdlib.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

/* 1024 frames: 23 ms at 44100 Hz, the smallest buffer the mixer can fill
 * in time on a slow machine; Web Audio adds its own output latency. */
#define BUFFER_FRAMES 1024
#define DEFAULT_FREQ 44100
#define CHANNELS 2

static short *mix_buffer;
void web_timer_tick(void);

/* The browser's call for the next buffer: timers first, so the MIDI player
 * is up to date, then the mix. Returns the buffer of signed 16-bit pairs. */
EMSCRIPTEN_KEEPALIVE short *web_mix(void)
{
   web_timer_tick();
   _mix_some_samples((uintptr_t)mix_buffer, 0, TRUE);
   return mix_buffer;
}

EM_JS(int, audio_open, (int freq, int frames), {
   var Context = window.AudioContext || window.webkitAudioContext;
   if (!Context)
      return 0;
   var context;
   try {
      context = new Context({sampleRate: freq, latencyHint: 'interactive'});
   } catch (e) {
      return 0;
   }
   var node = context.createScriptProcessor(frames, 0, 2);
   var output = context.createGain();
   node.onaudioprocess = function(event) {
      var left = event.outputBuffer.getChannelData(0);
      var right = event.outputBuffer.getChannelData(1);
      var at = Module._web_mix() >> 1;
      var pcm = HEAP16;
      for (var i = 0; i < frames; i++) {
         left[i] = pcm[at + 2 * i] / 32768;
         right[i] = pcm[at + 2 * i + 1] / 32768;
      }
   };
   node.connect(output);
   output.connect(context.destination);
   Module.audioContext = context;
   Module.audioNode = node;
   Module.audioOutput = output;
   if (Module.onAudioOpen)
      Module.onAudioOpen(context);
   return 1;
});

EM_JS(void, audio_close, (void), {
   if (Module.audioContext) {
      Module.audioNode.disconnect();
      Module.audioContext.close();
      Module.audioContext = null;
   }
});

static int web_digi_detect(int input)
{
   if (input)
      return FALSE;
   return EM_ASM_INT({ return (window.AudioContext || window.webkitAudioContext) ? 1 : 0; });
}

static int web_digi_init(int input, int voices)
{
   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Input is not supported"));
      return -1;
   }
   _sound_bits = 16;
   _sound_stereo = TRUE;
   if (_sound_freq <= 0)
      _sound_freq = DEFAULT_FREQ;
   mix_buffer = calloc(BUFFER_FRAMES * CHANNELS, sizeof *mix_buffer);
   if (!mix_buffer)
      return -1;
   digi_web.voices = voices;
   if (_mixer_init(BUFFER_FRAMES * CHANNELS, _sound_freq, TRUE, TRUE, &digi_web.voices) != 0) {
      free(mix_buffer);
      mix_buffer = NULL;
      return -1;
   }
   if (!audio_open(_sound_freq, BUFFER_FRAMES)) {
      _mixer_exit();
      free(mix_buffer);
      mix_buffer = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("The browser has no Web Audio"));
      return -1;
   }
   return 0;
}

static void web_digi_exit(int input)
{
   if (input)
      return;
   audio_close();
   _mixer_exit();
   free(mix_buffer);
   mix_buffer = NULL;
}

static int web_buffer_size(void)
{
   return BUFFER_FRAMES;
}

DIGI_DRIVER digi_web = {
   DIGI_WEB,
   empty_string,
   empty_string,
   "Web Audio",
   0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
   web_digi_detect,
   web_digi_init,
   web_digi_exit,
   NULL, /* set_mixer_volume */
   NULL, /* get_mixer_volume */
   NULL, NULL, /* lock_voice, unlock_voice */
   web_buffer_size,
   _mixer_init_voice,
   _mixer_release_voice,
   _mixer_start_voice,
   _mixer_stop_voice,
   _mixer_loop_voice,
   _mixer_get_position,
   _mixer_set_position,
   _mixer_get_volume,
   _mixer_set_volume,
   _mixer_ramp_volume,
   _mixer_stop_volume_ramp,
   _mixer_get_frequency,
   _mixer_set_frequency,
   _mixer_sweep_frequency,
   _mixer_stop_frequency_sweep,
   _mixer_get_pan,
   _mixer_set_pan,
   _mixer_sweep_pan,
   _mixer_stop_pan_sweep,
   _mixer_set_echo,
   _mixer_set_tremolo,
   _mixer_set_vibrato,
   0, 0, 0, 0, 0, 0, 0, 0
};
