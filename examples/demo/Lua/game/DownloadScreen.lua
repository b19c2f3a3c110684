-- The texts of the download screen that the first-run pack shows (Prefabs/ZipSceneCtrl): its
-- tips while the pack downloads and unpacks, and the line under the demo's comic.
GlobalString = GlobalString or {}
GlobalString.update_downloadzip_tips = GlobalString.update_downloadzip_tips or "{0} MB to go at {1} MB/s"
GlobalString.update_unzip_tips = GlobalString.update_unzip_tips or "Unpacking {0}%"
GlobalString.update_manga_tips = GlobalString.update_manga_tips or "While you wait: a short comic"

-- The screen puts its edge cover up when it opens and takes it down when it closes (and once
-- on its way up, before the cover was there).
local covered = false
function ScreenAdaptCustomShowNews()
    if not covered then print("demo: download screen up") end
    covered = true
end
function ScreenAdaptRemoveCustom()
    if covered then print("demo: download screen down") end
    covered = false
end
