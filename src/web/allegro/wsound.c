/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's sound output on Web Audio. The library's own mixer (and the
 * MIDI synthesiser playing through it) fills one buffer of 16-bit stereo at
 * a time on the page's main thread, between the game's frames, and the
 * library's timers (the MIDI player's among them) move on by each buffer's
 * length: the music keeps time with the sound as heard, and waits while
 * nothing is heard. Where the browser has an AudioWorklet, a processor of
 * the page's (audio-worklet.js) plays the buffers on the audio thread and
 * hands each back once played, for the next mix; elsewhere a
 * ScriptProcessorNode asks for each. Either feeds a gain node,
 * Module.audioOutput, on to the speakers. Until the page may play (the
 * browser's autoplay rule: a key press, a click or a touch) the context
 * stays suspended: the sound is held back, not lost. While play holds, the
 * context is suspended too once the hold's sound has died away. */
#include <emscripten.h>
#include <stdlib.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

/* 1024 frames: 23 ms at 44100 Hz, the smallest buffer the mixer can fill
 * in time on a slow machine. The worklet keeps QUEUED of them ahead; Web
 * Audio adds its own output latency. */
#define BUFFER_FRAMES 1024
#define QUEUED 3
#define DEFAULT_FREQ 44100
#define CHANNELS 2

/* Silent buffers in a row, mixed while play holds, before the context is
 * suspended: the queue's worth and one more, so what was queued has played. */
#define SILENT_BEFORE_REST (QUEUED + 1)

static short *mix_buffer;
static int resting;       /* play holds: the sound may rest once silent */
static int silent_mixes;  /* silent buffers in a row while resting */

EM_JS(void, audio_rest, (int rest), {
   var sound = Module.audioSound;
   if (!sound || sound.context.state === 'closed')
      return;
   if (rest && sound.context.state === 'running') {
      sound.resting = true;
      sound.context.suspend();
   }
   else if (!rest && sound.resting) {
      sound.resting = false;
      sound.context.resume();
   }
});

static int silent(const short *buffer, int n)
{
   int i;
   for (i = 0; i < n; i++) {
      if (buffer[i])
         return FALSE;
   }
   return TRUE;
}

int _web_sound_resting(void)
{
   return resting;
}

void _web_rest_sound(int rest)
{
   resting = rest;
   silent_mixes = 0;
   if (!rest && mix_buffer)
      audio_rest(FALSE);
}

/* The browser's call for the next buffer: the timers move on by one
 * buffer's length, so the MIDI player is up to date, then the mix. Returns
 * the buffer of signed 16-bit pairs. */
EMSCRIPTEN_KEEPALIVE short *web_mix(void)
{
   _web_advance_timers(BUFFER_FRAMES, _sound_freq);
   _mix_some_samples((uintptr_t)mix_buffer, 0, TRUE);
   if (resting && silent(mix_buffer, BUFFER_FRAMES * CHANNELS) && ++silent_mixes == SILENT_BEFORE_REST)
      audio_rest(TRUE);
   return mix_buffer;
}

EM_JS(int, audio_open, (int freq, int frames, int queued), {
   var Context = window.AudioContext || window.webkitAudioContext;
   if (!Context)
      return 0;
   var context;
   try {
      context = new Context({sampleRate: freq, latencyHint: 'interactive'});
   } catch (e) {
      return 0;
   }
   var output = context.createGain();
   output.connect(context.destination);
   var sound = {context: context, output: output, node: null, ready: false};
   Module.audioContext = context;
   Module.audioOutput = output;
   Module.audioSound = sound;
   /* One mixed buffer as two channels of floats. */
   var fill = function(left, right) {
      var at = Module._web_mix() >> 1;
      var pcm = HEAP16;
      for (var i = 0; i < frames; i++) {
         left[i] = pcm[at + 2 * i] / 32768;
         right[i] = pcm[at + 2 * i + 1] / 32768;
      }
   };
   var processor = function() {
      var node = context.createScriptProcessor(frames, 0, 2);
      node.onaudioprocess = function(event) {
         fill(event.outputBuffer.getChannelData(0), event.outputBuffer.getChannelData(1));
      };
      return node;
   };
   var attach = function(node, kind) {
      if (Module.audioSound !== sound)
         return;
      node.connect(output);
      sound.node = node;
      sound.kind = kind;
      sound.ready = true;
   };
   var worklet = function() {
      var node = new AudioWorkletNode(context, 'earthguard-output',
                                      {numberOfInputs: 0, outputChannelCount: [2]});
      /* Each buffer played comes back to be filled again. */
      var send = function(chunk) {
         fill(chunk.left, chunk.right);
         node.port.postMessage(chunk, [chunk.left.buffer, chunk.right.buffer]);
      };
      node.port.onmessage = function(event) {
         if (Module.audioSound === sound)
            send(event.data);
      };
      for (var i = 0; i < queued; i++)
         send({left: new Float32Array(frames), right: new Float32Array(frames)});
      return node;
   };
   if (context.audioWorklet && window.AudioWorkletNode) {
      context.audioWorklet.addModule('audio-worklet.js').then(function() {
         attach(worklet(), 'worklet');
      }, function() {
         attach(processor(), 'script');
      });
   }
   else {
      attach(processor(), 'script');
   }
   if (Module.onAudioOpen)
      Module.onAudioOpen(context);
   return 1;
});

EM_JS(void, audio_close, (void), {
   var sound = Module.audioSound;
   if (!sound)
      return;
   Module.audioSound = null;
   Module.audioContext = null;
   if (sound.node) {
      sound.node.disconnect();
      if (sound.node.port)
         sound.node.port.onmessage = null;
   }
   if (sound.context.state !== 'closed')
      sound.context.close();
});

/* Suspended by the browser's rule (or not yet joined to its output), or
 * resting through a hold: the mixer waits. Closed, or interrupted by the
 * system, the device is gone. */
EM_JS(int, audio_held_back, (void), {
   var sound = Module.audioSound;
   if (!sound)
      return 0;
   return (!sound.ready && sound.context.state !== 'closed') || sound.context.state === 'suspended' ? 1 : 0;
});

int _web_sound_held_back(void)
{
   return digi_driver == &digi_web && mix_buffer && audio_held_back();
}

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
   if (!audio_open(_sound_freq, BUFFER_FRAMES, QUEUED)) {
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
