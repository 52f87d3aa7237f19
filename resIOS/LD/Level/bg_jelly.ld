{
    "GD": "bg_jelly"
}
