// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a scene through an SDL_Renderer: a window's (accelerated or software) or a software one
// over an offscreen surface for the headless backend. Graphics call the primitives below with
// their local rectangle and the local-to-screen transform; screen space has y up, the renderer
// flips it for SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/sprite.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class Scene;
struct TextLayout;

class Renderer {
 public:
  // With `directTarget` (the software renderer's own 32-bit surface), fills, pictures at any
  // angle and upright text are written straight into it by our blitters, which are far quicker
  // than the software renderer's for many small pieces; text at an angle and polygons still go
  // through SDL.
  explicit Renderer(SDL_Renderer* sdl, SDL_Surface* directTarget = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return sdl_; }
  // The surface the direct blitters draw into, or none (then everything goes through SDL). A
  // window drawn in software hands its surface over before each frame: a resize replaces it.
  void SetDirectTarget(SDL_Surface* target);
  bool drawsDirect() const { return direct_ != nullptr; }
  SDL_Surface* directTarget() const { return direct_; }
  // The output in pixels.
  Vec2 outputSize() const;

  void DrawScene(Scene& scene, Color background);
  std::int64_t frame() const { return frame_; }
  std::size_t drawCalls() const { return draw_calls_; }

  // A plain-coloured rectangle.
  void FillRect(const Affine& toScreen, const Rect& local, Color color);
  // A part of a sprite over a local rectangle: uv is the fraction of the sprite's rectangle
  // (0..1, origin lower-left) that maps onto `local`. An SVG is rasterised at rasterScale screen
  // pixels per picture pixel, or at the scale this draw shows it at when that is 0.
  void DrawSprite(const Sprite& sprite, const Affine& toScreen, const Rect& local, Color color,
                  Rect uv = {0, 0, 1, 1}, float rasterScale = 0);
  // A polygon (fan around its first point) cut from a sprite drawn over `local`; points are in
  // local space.
  void DrawSpritePolygon(const Sprite* sprite, const Affine& toScreen, const Rect& local,
                         const std::vector<Vec2>& points, Color color);
  // Whether a sprite (or, without one, a plain colour) drawn whole over `local` hides every
  // pixel of the output: upright, opaque in every pixel, reaching past every edge and outside any
  // clip. Graphics ask it while the renderer looks for the topmost such one in a frame; nothing
  // drawn before that one is drawn at all, since none of it would show.
  bool HidesOutput(const Sprite* sprite, const Affine& toScreen, const Rect& local, Color color);
  // Laid-out text whose first line's top-left corner is at `origin` (local units), with
  // `unitsPerPixel` local units per layout pixel.
  void DrawTextLayout(const TextLayout& layout, const Affine& toScreen, Vec2 origin,
                      float unitsPerPixel, const std::vector<float>& lineX, Color color,
                      std::size_t lineCount);

  // The current clip in screen space, or none.
  void PushClip(const Rect& screen);
  void PopClip();
  bool ClipEmpty() const;

  // Frees the rasters of pictures and text not drawn for a few seconds (called after each frame).
  void TrimCaches();
  // The rasters held now: sizes of pictures and lines of text.
  std::size_t rasterCount() const;

  // The threads drawing a frame into the software surface side by side, the calling one
  // included; 0 is one a core, at most four.
  void SetDrawThreads(int threads);
  int drawThreads() const { return draw_threads_; }

 private:
  struct TextTexture;
  struct PictureTextures;
  struct Raster;
  struct DirectOp;
  class Bands;
  const Raster* PictureRaster(const Sprite& sprite, float rasterScale);
  SDL_Texture* TextureOf(const Raster& r);
  // The direct blitters (screen rectangles in SDL's top-down pixels, clipped to the clip).
  // Pieces drawn into the software surface are recorded and drawn together: before anything SDL
  // draws, and at the end of the frame.
  void BeforeDirect();
  void BeforeSdl();
  void AfterSdl() { sdl_pending_ = true; }
  void RunDirect();
  void DrawOps(int band0, int band1) const;
  void ClearAround(const DirectOp& clear, int y0, int y1) const;
  bool ClipOp(DirectOp& op, int x0, int y0, int x1, int y1) const;
  void Record(const DirectOp& op);
  void DirectClear(std::uint32_t pixel);
  // A picture under a matrix that is not upright: turned by quarters or mirrored it keeps whole
  // rows and columns (tables), turned by any other angle it is sampled pixel by pixel.
  void DirectTurned(const Raster& raster, const Affine& toScreen, const Rect& local,
                    const Rect& part, Color mod);
  void DirectFill(float x0, float y0, float x1, float y1, Color c);
  void DirectBlit(const Raster& raster, float sx, float sy, float sw, float sh, float dx, float dy,
                  float dw, float dh, Color mod, bool mask = false);
  static float ShownScale(const Sprite& sprite, const Affine& toScreen, const Rect& local,
                          const Rect& uv);
  TextTexture* TextTex(const std::string& text, int px, bool bold);
  void ApplyClip();
  // Draws a node (`depth` levels below its root) and its children. While `finding_cover_` it
  // draws nothing and notes the last graphic in drawing order that hides the whole output; while
  // `beneath_cover_` it skips every graphic until it reaches that one.
  void DrawNode(class Node& node, const Affine& parent, const Rect& parentRect, float alpha,
                int depth);
  bool finding_cover_ = false, beneath_cover_ = false;
  const class Graphic* cover_ = nullptr;  // the frame's topmost graphic hiding the output
  SDL_Renderer* sdl_;
  SDL_Surface* direct_ = nullptr;
  bool sdl_pending_ = false;
  std::vector<DirectOp> ops_;
  std::vector<int> numbers_;  // the recorded pieces' column tables
  std::int64_t op_pixels_ = 0;
  int draw_threads_ = 1;
  std::unique_ptr<Bands> bands_;
  std::vector<Rect> clips_;
  std::int64_t frame_ = 0;
  std::size_t draw_calls_ = 0;
  struct Caches;
  std::unique_ptr<Caches> caches_;
  float width_ = 0, height_ = 0;
  friend class Text;
};

}  // namespace engine
